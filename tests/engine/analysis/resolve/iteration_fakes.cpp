// Test helper: the candidate lookup of the fake hooks and the presence tests.
#include "iteration_fakes.hpp"

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/resolve/version_operations.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {

// Walks inward through the views to a symbol reference and returns its symbol and version if the
// symbol is a candidate. Another symbol, or another kind of expression, ends the walk without an
// answer.
std::optional<VersionKey> IterationHooks::candidate_param_ref(const AnalysisContext& ctx, ExprId expr,
                                                              const IdSet<SymbolIndex>& candidates) const {
  if (!follow_candidate_refs) return std::nullopt;
  // At most 16 expressions are looked at: a reference under 15 views is still found, one under 16
  // is not.
  for (int step = 0; step < 16; ++step) {
    const Expr& e = ctx.expr(expr);
    if (const auto* ref = e.as<Expr::SymbolRef>())
      return candidates.contains(ref->symbol) ? std::optional<VersionKey>(VersionKey{ref->symbol, ref->version})
                                              : std::nullopt;
    if (const auto* v = e.as<Expr::SameAs>()) expr = v->inner;
    else if (const auto* n = e.as<Expr::NonNilView>()) expr = n->inner;
    else if (const auto* t = e.as<Expr::TruthyView>()) expr = t->inner;
    else if (const auto* c = e.as<Expr::ClassNarrow>()) expr = c->inner;
    else return std::nullopt;
  }
  return std::nullopt;
}

// The set-up has to run first, as it makes the lists the phase works on. The lists are then
// dropped; what remains are the types stored in the context.
void settle_versions(AnalysisContext& ctx) {
  resolve::WorkLists lists = resolve::set_up_resolution(ctx);
  resolve::run_inner_phase(ctx, lists);
}

}  // namespace orvane::engine::analysis::testing
