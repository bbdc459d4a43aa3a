// Rebuilding everything derived from the workspace after a change that can reach all of it.
#pragma once

#include <optional>
#include <vector>

#include "server/lsp/changed_files.hpp"
#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// Reloads the configuration, rebuilds the index and the workspace globals over the roots,
// reanalyses every analysed or excluded open document against them, records `triggers` as
// the files that caused it, and (push mode) republishes every open document's diagnostics.
void rescan_workspace_and_publish(LoopContext& ctx, const std::optional<Json>& progress_token,
                                  const std::vector<ChangedFile>& triggers);

}  // namespace orvane::server::lsp
