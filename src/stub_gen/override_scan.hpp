// Which stub files a regeneration scans: vendor files whose stem an override (or
// a fixed stem) dominates are left out, the generated files follow, the override
// files come last so their declarations win, and the three global-data files are
// never taken from the overrides.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace orvane::stub_gen {

// The target of the override and count checks' lines.
inline constexpr std::string_view STUB_GEN_UTIL_LOG_TARGET = "orvane_stub_gen::stub_gen::util";
inline constexpr std::string_view STUB_GEN_ORCHESTRATE_LOG_TARGET = "orvane_stub_gen::stub_gen::orchestrate";

// The stems of the vendor files that the pipeline's own generated files replace.
inline const std::vector<std::string> GENERATED_STUB_STEMS = {"Wiki", "Event", "Enum", "CVar"};

using PathSet = std::set<std::filesystem::path>;

// Appends `paths` to `out` in order, leaving out every file named exactly
// GlobalStrings.lua, GlobalVariables.lua or GlobalColors.lua.
void drop_global_stub_files(const std::vector<std::filesystem::path>& paths, std::vector<std::filesystem::path>& out);

// The scan list: the vendor folders' Lua files whose stem is not dominated, then
// the generated root's, then the overrides root's (without the global-data
// files), each in collection order. Every listed override file is inserted into
// `override_paths`.
std::vector<std::filesystem::path> scan_paths_with_overrides(const std::vector<std::filesystem::path>& vendor_folders,
                                                             const std::filesystem::path& generated_root,
                                                             const std::filesystem::path& overrides_root,
                                                             const std::set<std::string>& dominated_stems,
                                                             PathSet& override_paths);

// Nothing when no override stem names two or more vendor files; otherwise one
// error line per such stem (in stem order) and the stop that counts them.
platform::Result<void> check_override_shadowing(const std::vector<std::filesystem::path>& vendor_folders,
                                                const std::set<std::string>& override_stems);

// The first scan's list: logs "Scanning stubs...", takes the stems of the override
// files, stops when one shadows several vendor files, adds `fixed_stems`, and
// lists the files to scan (filling `override_paths`). `stems`, when given, receives
// the stems the list was made with, for a later scan of the same tree.
platform::Result<std::vector<std::filesystem::path>> list_stub_files(
    const std::vector<std::filesystem::path>& vendor_folders, const std::filesystem::path& generated_root,
    const std::filesystem::path& overrides_root, const std::vector<std::string>& fixed_stems, PathSet& override_paths,
    std::set<std::string>* stems = nullptr);

}  // namespace orvane::stub_gen
