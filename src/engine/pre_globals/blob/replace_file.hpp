// Replacing a file as a whole: the bytes go to a temporary file beside it, which
// is then renamed over it, so a stop midway never leaves a half-written file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/result.hpp"

namespace orvane::engine::pre_globals::blob {

// Writes `bytes` to `path` (replacing what is there); the folder must exist. A
// failure names the path and the system's error; the old file is then untouched.
platform::Result<void> replace_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace orvane::engine::pre_globals::blob
