// Which candidate parameter an expression reads, seen through the narrowing views.
#include "engine/analysis/resolve_call/param_evidence_state.hpp"

namespace orvane::engine::analysis::resolve_call {

// Peels one view per turn until another kind of expression is reached, so a NonNilView around a
// TruthyView ends at the innermost value. That default case is the one exit, so the chain of inner
// links must not form a cycle.
ExprId value_under_views(const AnalysisContext& ctx, ExprId expr) {
  for (;;) {
    const Expr& e = ctx.expr(expr);
    switch (e.kind()) {
      case ExprKind::SameAs: expr = e.as<Expr::SameAs>()->inner; break;
      case ExprKind::NonNilView: expr = e.as<Expr::NonNilView>()->inner; break;
      case ExprKind::TruthyView: expr = e.as<Expr::TruthyView>()->inner; break;
      case ExprKind::ClassNarrow: expr = e.as<Expr::ClassNarrow>()->inner; break;
      default: return expr;
    }
  }
}

std::optional<VersionKey> param_read(const AnalysisContext& ctx, ExprId expr, const IdSet<SymbolIndex>& candidates) {
  const auto* ref = ctx.expr(value_under_views(ctx, expr)).as<Expr::SymbolRef>();
  // A null ref means the peeled expression is no symbol reference, so the pointer test has to
  // precede the candidate lookup.
  if (!ref || !candidates.contains(ref->symbol)) return std::nullopt;
  return VersionKey{ref->symbol, ref->version};
}

}  // namespace orvane::engine::analysis::resolve_call
