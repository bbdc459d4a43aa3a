// The last guard before a blob is written: no folder of the generating machine
// may occur anywhere in its payload.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace orvane::engine::pre_globals::blob {

// The first folder, in list order, whose path bytes occur in `payload`; an
// empty folder path is never looked for.
std::optional<std::filesystem::path> find_generation_path(std::span<const std::uint8_t> payload,
                                                          const std::vector<std::filesystem::path>& folders);

}  // namespace orvane::engine::pre_globals::blob
