// The expression resolver (placeholder: every expression goes to its rule).
#include "engine/analysis/resolve/resolve_expr.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<core::ValueType> resolve_expr(AnalysisContext& ctx, ExprId id) { return resolve_expr_uncached(ctx, id); }

std::optional<core::ValueType> resolve_expr_uncached(AnalysisContext&, ExprId) { return std::nullopt; }

bool work_limit_reached(const AnalysisContext& ctx) {
  return ctx.resolve_state.resolve_expr_calls >= RESOLVE_WORK_LIMIT;
}

void size_memo(AnalysisContext&) {}
const core::ValueType* memo_type(const AnalysisContext&, ExprId) { return nullptr; }
void set_memo(AnalysisContext&, ExprId, core::ValueType) {}
void forget(AnalysisContext&, ExprId) {}
void clear_all(AnalysisContext&) {}
void note_unresolved_read(AnalysisContext& ctx) { ++ctx.resolve_state.memo_generation; }

}  // namespace orvane::engine::analysis::resolve
