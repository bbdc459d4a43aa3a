// Taking a freshly built workspace index into the server state.
#pragma once

#include <string>
#include <vector>

#include "server/lsp/main_loop/state.hpp"
#include "workspace/scan/workspace_indexer.hpp"

namespace orvane::server::lsp {

// The files' dynamic global name patterns in path order, each pattern once.
std::vector<std::string> global_patterns_union(const workspace::PathTable<std::vector<std::string>>& patterns_by_file);

// Moves the build's tables, unreadable files and texts into the state, hands its global name
// patterns and XML mixin names to a changed copy of the configuration, and refreshes the
// merged tables. With no patterns the configuration keeps `earlier_patterns`. The workspace
// globals are not rebuilt.
void adopt_workspace_index(ServerState& state, workspace::WorkspaceIndexBuild&& build,
                           std::vector<std::string> earlier_patterns = {});

}  // namespace orvane::server::lsp
