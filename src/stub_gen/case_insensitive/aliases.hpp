// The "(case-insensitive)" mark on the game's string aliases in the vendor stubs.
#pragma once

#include <filesystem>

#include "platform/result.hpp"

namespace orvane::stub_gen {

// Edits the stub files under `core_dir` in place; the failure text goes to the data-source failures unchanged.
platform::Result<void> write_case_insensitive_aliases(const std::filesystem::path& core_dir);

}  // namespace orvane::stub_gen
