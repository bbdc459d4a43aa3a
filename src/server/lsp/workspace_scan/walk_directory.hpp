// Walking one workspace folder: its files into the lists, its configuration into the set.
#pragma once

#include <filesystem>

#include "engine/config/config_set.hpp"
#include "server/lsp/workspace_scan/visited_sets.hpp"
#include "server/lsp/workspace_scan/workspace_files.hpp"

namespace orvane::server::lsp {

// Depth first, each folder's entries in byte order of their names. Loads each entered folder's
// configuration and add-on manifests into `config` before listing it, so its exclusions
// already apply to its own entries. A folder already entered (see VisitedSets) is not entered
// again. No file-system failure is reported.
void walk_directory(const std::filesystem::path& folder, bool through_link, VisitedSets& visited,
                    WorkspaceFiles& files, engine::config::ConfigSet& config);

}  // namespace orvane::server::lsp
