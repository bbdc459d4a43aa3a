// Collecting the workspace: every Lua and UI XML file read and scanned on the worker pool.
#pragma once

#include <filesystem>
#include <vector>

#include "engine/config/config_set.hpp"
#include "workspace/open_texts.hpp"
#include "workspace/scan/workspace_index.hpp"

namespace orvane::workspace {

// Reads and scans already-discovered files: the XML files first, then the Lua files, each on
// the pool with results in list order. An open document is scanned with the editor's text.
// Files gone before the read are left out silently; files that cannot be read are listed in
// `unreadable` after the configuration's own failures (XML first, then Lua).
WorkspaceCollection scan_workspace_file_lists(const std::vector<std::filesystem::path>& lua_files,
                                              const std::vector<std::filesystem::path>& xml_files,
                                              const engine::config::ConfigSet& config,
                                              const OpenTexts* open_texts);

// Discovers the roots' files (completing `config`), then `scan_workspace_file_lists`.
WorkspaceCollection collect_workspace_files(const std::vector<std::filesystem::path>& roots,
                                            engine::config::ConfigSet& config, const OpenTexts* open_texts);

}  // namespace orvane::workspace
