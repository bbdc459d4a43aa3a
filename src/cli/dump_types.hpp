// The dump-types command: hover types of every name in a workspace.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/check_file.hpp"
#include "platform/result.hpp"

namespace orvane::cli {

// One line per Name token of every Lua file below `directory`: place, name and hover text.
// A `directory` that is no folder logs "Not a directory: " and ends the process with status 1.
platform::Result<void> run_dump_types(const std::filesystem::path& directory, bool with_stubs);
// The same with `analyser` for each file's analysis.
platform::Result<void> run_dump_types(const std::filesystem::path& directory, bool with_stubs,
                                      const FileAnalyser& analyser);

// `path` without `folder` at its front, compared component by component; the whole path
// when it does not lie below `folder`. Invalid text appears as replacement characters.
std::string dump_types_display_path(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace orvane::cli
