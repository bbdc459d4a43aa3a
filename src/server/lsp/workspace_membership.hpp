// Which files the server treats as workspace files, and which pass the project
// configuration's ignore and library rules. One judgement for every caller.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace orvane::workspace {
class ConfigView;
}  // namespace orvane::workspace

namespace orvane::server::lsp {

// False when the URI names no local file; otherwise true unless the configuration
// excludes the path and no library rule claims it back. A null configuration
// excludes nothing.
bool uri_passes_config_filters(std::string_view uri, const workspace::ConfigView* config);

// True when `workspace_files` holds the path. `workspace_files` must be sorted by
// std::filesystem::path's own ordering (what std::sort gives); the lookup is a
// binary search. Otherwise true only when the path lies under one of `roots` or
// under an outside-root library folder of the configuration (whole components,
// the folder itself included), and the configuration either does not exclude it
// or claims it as library code.
bool is_workspace_file(const std::filesystem::path& path, std::span<const std::filesystem::path> workspace_files,
                       std::span<const std::filesystem::path> roots, const workspace::ConfigView* config);

// An opened document whose path the configuration excludes. A URI that names no
// local file is never excluded.
bool is_excluded_document(std::string_view uri, const workspace::ConfigView* config);

}  // namespace orvane::server::lsp
