// The one-shot workspace scan of the command-line tools.
#pragma once

#include <filesystem>
#include <vector>

#include "engine/config/config_set.hpp"
#include "server/lsp/workspace_scan/workspace_class_scan.hpp"

namespace orvane::server::lsp {

// Discovers the workspace's files, which completes `config`, and lists the configuration's
// unreadable files first in `unreadable`. Declarations are not collected yet.
WorkspaceClassScan scan_workspace_once(const std::vector<std::filesystem::path>& roots,
                                       engine::config::ConfigSet& config);

}  // namespace orvane::server::lsp
