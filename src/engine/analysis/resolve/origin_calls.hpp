// Origin calls of values and the refresh of chosen memo entries.
#pragma once

#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Forgets the memoised types of the expressions (and of a call's callee) and resolves them
// again, in the given order.
void re_resolve_exprs(AnalysisContext& ctx, const std::vector<ExprId>& ids);

}  // namespace orvane::engine::analysis::resolve
