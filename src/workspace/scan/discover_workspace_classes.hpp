// Cross-file class discovery: what a list of Lua files declares, as flat workspace-wide lists,
// with the classes that code patterns, built names and `self` fields contribute.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/config/config_set.hpp"
#include "workspace/scan/workspace_class_scan.hpp"

namespace orvane::workspace {

// Every pass reads the files from disk again and spreads them over the worker pool, gathering
// in file order; merges and logs run on the calling thread. A file missing in the first pass is
// passed over, one that fails to read is listed in `unreadable`; a file gone by a later pass
// only misses that pass. Globals of `marked_files` get `may_redefine`. Without a configuration
// every file is scanned with correlated overloads off and the implicit protected prefix on.
// `after_declaration_pass`, when set, runs once between the first pass and the others.
WorkspaceClassScan discover_workspace_classes(const std::vector<std::filesystem::path>& lua_files,
                                              const std::set<std::filesystem::path>& marked_files,
                                              const engine::config::ConfigSet* config,
                                              const engine::annotations::StubScanIndex& stub_index,
                                              const engine::annotations::GlobalCreators& global_creators,
                                              const std::function<void()>& after_declaration_pass = {});

}  // namespace orvane::workspace
