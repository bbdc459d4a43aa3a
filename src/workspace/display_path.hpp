// How files are named to the user: relative to the workspace root that contains them.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace orvane::workspace {

// The path relative to the first root (in list order) whose components are a leading run
// of the path's ("" for the root itself); the whole path when no root contains it.
// Invalid UTF-8 is shown as U+FFFD.
std::string display_path_in_workspace(const std::filesystem::path& path,
                                      std::span<const std::filesystem::path> roots);

// The whole path for display (invalid UTF-8 shown as U+FFFD).
std::string display_path(const std::filesystem::path& path);

// True when `root`'s components are a leading run of `path`'s (empty components ignored).
bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace orvane::workspace
