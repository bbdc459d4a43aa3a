// The reanalysis phase: dirty open documents brought up to date once the edits are quiet.
#pragma once

#include <optional>

#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// Re-analyses every dirty document, handling queued messages between steps: in parallel steps
// of four, or one by one with fewer than three, once the generation moved, or once a step meets
// a text no analysis has seen. One by one, each document's declarations reach the index as it is
// analysed, and the phase ends with at most one warm-up for all their changes.
// Set when `shutdown` was answered or `exit` arrived on the way (the loop then ends).
std::optional<LoopEnd> reanalysis_phase(LoopContext& ctx);

// Up to four dirty documents analysed in parallel on the worker pool; true when all were handled,
// false before anything changed when one of them holds edits no analysis has seen yet.
bool analyze_dirty_batch(LoopContext& ctx, const std::vector<std::string>& keys);

}  // namespace orvane::server::lsp
