// Reopening tables whose element types must be derived again from their appends.
#pragma once

#include <span>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// Each listed expression's own table becomes keyed dynamically; one with positional items
// is also marked reopened, and a value type mixing tables with other members is dropped
// together with its key type.
void reopen_table_types(AnalysisContext& ctx, std::span<const ExprId> exprs);

}  // namespace orvane::engine::analysis
