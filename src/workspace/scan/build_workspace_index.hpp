// The workspace index build: a collection's per-file records turned into the per-file tables,
// with what only the whole workspace tells (pattern classes, created globals, callbacks, self fields).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/config/config_set.hpp"
#include "workspace/open_texts.hpp"
#include "workspace/scan/workspace_index.hpp"

namespace orvane::workspace {

// The per-file pass runs on the pool; the tables come out the same whatever the scheduling.
WorkspaceIndex build_workspace_index(WorkspaceCollection&& collection,
                                     const engine::annotations::StubScanIndex& stub_index,
                                     const engine::annotations::GlobalCreators& global_creators,
                                     const engine::config::ConfigSet& config);

// Collects and indexes the workspace again, then hands the computed-name patterns (when any)
// and the XML mixin names (when any) to `config`.
WorkspaceIndex rescan_workspace_files(const std::vector<std::filesystem::path>& roots,
                                      engine::config::ConfigSet& config, const OpenTexts* open_texts,
                                      const engine::annotations::StubScanIndex& stub_index,
                                      const engine::annotations::GlobalCreators& global_creators);

// Every pattern once, files in path order and each file's patterns in their order.
std::vector<std::string> collect_workspace_global_patterns(const PathTable<std::vector<std::string>>& patterns_by_file);

}  // namespace orvane::workspace
