// The sanity stop on a finished stub build, and the names a folder of Lua files
// declares at line starts (so no writer declares a name twice).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

// Below these a build is a truncated tree left by a failed download, never a real one.
inline constexpr std::uint64_t MIN_STUB_SYMBOLS = 50000;
inline constexpr std::uint64_t MIN_STUB_FUNCTIONS = 20000;
inline constexpr std::uint64_t MIN_STUB_TABLES = 10000;
inline constexpr std::uint64_t MIN_STUB_FILES = 1000;
inline constexpr std::uint64_t MIN_STUB_GLOBALS = 50000;
inline constexpr std::uint64_t MIN_STUB_CLASSES = 10000;

// Nothing when every count reaches its minimum; otherwise one error line
// "Stub count below minimum: <name>: <count> < <minimum>" per short count, in this
// order, and the stop that counts them.
platform::Result<void> check_stub_counts(std::uint64_t symbols, std::uint64_t functions, std::uint64_t tables,
                                         std::uint64_t files, std::uint64_t globals, std::uint64_t classes);

// Group 1 of "(?m)^function ([\w.]+)", "(?m)^(\w+)\s*=" and "---@class\s+(\w+)" in
// every `.lua` file below `folder` not named in `exclusions` (and, with
// `skip_annotated`, not ending in ".annotated.lua").
NameSet harvest_class_names(const std::filesystem::path& folder, const std::vector<std::string>& exclusions,
                            bool skip_annotated);

}  // namespace orvane::stub_gen
