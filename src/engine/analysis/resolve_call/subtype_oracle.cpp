// The assignability oracle handed to type meets: the context's subtype relation
// over its per-expression type memo.
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/type_relation.hpp"

namespace orvane::engine::analysis::resolve_call {

TypeAcceptance subtype_predicate(const AnalysisContext& ctx) {
  return [&ctx](const ValueType& value, const ValueType& expected) {
    return is_subtype(ctx, ctx.expr_type_memo, value, expected);
  };
}

}  // namespace orvane::engine::analysis::resolve_call
