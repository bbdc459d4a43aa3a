// The joins after an if-chain, run when the walk is back in the chain's block:
// field-path values merged, facts after the chain, symbol values merged.
#pragma once

#include "engine/analysis/ir/walk.hpp"

namespace orvane::engine::analysis::ir {

void merge_if_field_paths(AnalysisContext& ctx, const IfRecord& record);
void process_after_if_record(AnalysisContext& ctx, const AfterIfRecord& record);
void join_if_chain(AnalysisContext& ctx, const WalkState& walk, const IfRecord& record);

}  // namespace orvane::engine::analysis::ir
