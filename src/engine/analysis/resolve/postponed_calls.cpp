// The calls call resolution put off until the fields settled: re-resolved once, in id order.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/origin_calls.hpp"

namespace orvane::engine::analysis::resolve {

void re_resolve_postponed_calls(AnalysisContext& ctx) {
  if (ctx.call_state.pending_generic_calls.empty()) return;
  ctx.call_state.finishing_pending_calls = true;
  const IdSet<ExprId> pending = std::exchange(ctx.call_state.pending_generic_calls, {});
  std::vector<ExprId> ids(pending.begin(), pending.end());
  std::sort(ids.begin(), ids.end());
  re_resolve_exprs(ctx, ids);
  retype_untyped_versions(ctx);
}

}  // namespace orvane::engine::analysis::resolve
