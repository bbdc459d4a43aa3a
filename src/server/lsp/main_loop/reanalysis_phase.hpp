// The reanalysis phase: dirty open documents brought up to date once the edits are quiet.
#pragma once

#include <optional>

#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// Re-analyses every dirty document, handling queued messages between steps.
// Set when `shutdown` was answered or `exit` arrived on the way (the loop then ends).
std::optional<LoopEnd> reanalysis_phase(LoopContext& ctx);

// Up to four dirty documents analysed in parallel on the worker pool; true when all were handled,
// false before anything changed when one of them holds edits no analysis has seen yet.
bool analyze_dirty_batch(LoopContext& ctx, const std::vector<std::string>& keys);

}  // namespace orvane::server::lsp
