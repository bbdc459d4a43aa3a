// The item-type post-pass: tables whose items mix table and non-table values lose
// their key and value types.
#pragma once

#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

void forget_mixed_item_types(AnalysisContext& ctx, std::vector<ExprId> exprs);
void forget_mixed_item_types_of(AnalysisContext& ctx, ExprId expr);

}  // namespace orvane::engine::analysis
