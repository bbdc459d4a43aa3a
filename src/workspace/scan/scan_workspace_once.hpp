// The one-shot workspace scan of the command-line tools.
#pragma once

#include <filesystem>
#include <vector>

#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/config/config_set.hpp"
#include "workspace/scan/workspace_class_scan.hpp"

namespace orvane::workspace {

// Discovers the workspace's files (which completes `config`), runs the class discovery over the
// Lua files and adds what the UI XML files declare: an XML class named like a Lua class refines
// it, others follow the Lua classes. `unreadable` lists the configuration's failures, then the
// Lua files', then the XML files'. The configuration receives the dynamic global patterns and
// the XML mixin names, each only when there are some.
WorkspaceClassScan scan_workspace_once(const std::vector<std::filesystem::path>& roots,
                                       engine::config::ConfigSet& config,
                                       const engine::annotations::StubScanIndex& stub_index,
                                       const engine::annotations::GlobalCreators& global_creators);

}  // namespace orvane::workspace
