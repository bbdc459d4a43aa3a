// Loops and `do` blocks: the handlers that open their bodies (lowering headers,
// declaring loop variables, recording a while condition's facts), and the work when
// a body ends: a repeat's until condition, while joins, closing do and for scopes.
#pragma once

#include "engine/analysis/ir/walk.hpp"

namespace orvane::engine::analysis::ir {

void handle_do(StatementSite& site);
void handle_while(StatementSite& site);
void handle_repeat(StatementSite& site);
void handle_numeric_for(StatementSite& site);
void handle_generic_for(StatementSite& site);

// The removed frame was a repeat body: its until condition, lowered in the body's scope.
void lower_until_condition(AnalysisContext& ctx, const BlockFrame& removed);

// The loop records of the ended body scope: each outer symbol the body assigned gets,
// in the outer scope, a merge of its value before the loop and the body's; the
// condition's exit facts become narrowing versions there.
void join_loop_records(AnalysisContext& ctx, WalkState& walk, ScopeIndex body_scope);

// The ended block was a `do` block or a `for` body: its scope is closed into its parent.
void close_block_scope(AnalysisContext& ctx, const BlockFrame& removed);

}  // namespace orvane::engine::analysis::ir
