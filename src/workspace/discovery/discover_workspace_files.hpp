// The workspace's Lua and UI XML files: every root walked, then every configured add-on root.
#pragma once

#include <filesystem>
#include <vector>

#include "engine/config/config_set.hpp"
#include "workspace/discovery/workspace_files.hpp"

namespace orvane::workspace {

// Walks each root that is a folder, in order, then the add-on roots the configuration names
// once those walks are done, each with its own walk (walk_folder_tree: links that leave the
// root are not followed); then keeps one path per file. `config` gains every configuration
// and add-on manifest met on the way.
WorkspaceFiles discover_workspace_files(const std::vector<std::filesystem::path>& roots,
                                        engine::config::ConfigSet& config);

}  // namespace orvane::workspace
