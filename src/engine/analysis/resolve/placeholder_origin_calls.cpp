// Stand-in for the memo refresh until its own file lands: forget, then resolve again.
#include "engine/analysis/resolve/origin_calls.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"

namespace orvane::engine::analysis::resolve {

void re_resolve_exprs(AnalysisContext& ctx, const std::vector<ExprId>& ids) {
  for (const ExprId id : ids) {
    forget(ctx, id);
    (void)resolve_expr(ctx, id);
  }
}

}  // namespace orvane::engine::analysis::resolve
