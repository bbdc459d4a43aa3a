// Final version propagation: versions that copy, merge or view other versions are
// re-resolved after the iterations, so the last types flow along chains of copies.
#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/version_operations.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

bool is_symbol_ref(const AnalysisContext& ctx, ExprId id) { return ctx.expr(id).kind() == ExprKind::SymbolRef; }

// Whether a version with this source may have gone stale since the iterations.
bool needs_re_resolution(const AnalysisContext& ctx, SymbolIndex symbol, ExprId source, const VersionSet& changed) {
  const Expr& e = ctx.expr(source);
  switch (e.kind()) {
    case ExprKind::BranchMerge:
      return true;
    case ExprKind::SymbolRef: {
      const auto& ref = *e.as<Expr::SymbolRef>();
      if (ref.symbol == symbol) return true;
      return !changed.empty() && changed.contains({ref.symbol, ref.version});
    }
    case ExprKind::NonNilView:
      return is_symbol_ref(ctx, e.as<Expr::NonNilView>()->inner);
    case ExprKind::TruthyView:
      return is_symbol_ref(ctx, e.as<Expr::TruthyView>()->inner);
    case ExprKind::FalsyView:
      return is_symbol_ref(ctx, e.as<Expr::FalsyView>()->inner);
    case ExprKind::WidenWith:
      return is_symbol_ref(ctx, e.as<Expr::WidenWith>()->inner);
    case ExprKind::NarrowExcludeType:
      return is_symbol_ref(ctx, e.as<Expr::NarrowExcludeType>()->inner);
    case ExprKind::NarrowByType:
      return is_symbol_ref(ctx, e.as<Expr::NarrowByType>()->inner);
    default:
      return false;
  }
}

enum class PassEnd : std::uint8_t { Changed, Unchanged, WorkLimit };

PassEnd run_pass(AnalysisContext& ctx, VersionSet& changed) {
  bool any_change = false;
  // Counts are read again each time: resolution may append symbols and versions.
  for (std::size_t s = 0; s < ctx.symbols.size(); ++s) {
    const SymbolIndex symbol(s);
    for (std::size_t v = 0; v < ctx.symbols[s].versions.size(); ++v) {
      const std::optional<ExprId> source = ctx.symbols[s].versions[v].source;
      if (!source || !needs_re_resolution(ctx, symbol, *source, changed)) continue;
      forget(ctx, *source);
      std::optional<core::ValueType> type = resolve_expr(ctx, *source);
      if (type) type = nil_from_symbol_pair(ctx, symbol, v, std::move(*type));
      if (work_limit_reached(ctx)) return PassEnd::WorkLimit;
      if (!type) continue;
      SymbolVersion& version = platform::checked_at(ctx.symbol_mut(symbol).versions, v, "symbol version");
      if (version.resolved && *version.resolved == *type) continue;
      version.resolved = std::move(*type);
      any_change = true;
      changed.insert({symbol, v});
    }
  }
  return any_change ? PassEnd::Changed : PassEnd::Unchanged;
}

}  // namespace

void propagate_final_versions(AnalysisContext& ctx) {
  ctx.resolve_state.final_propagation_active = true;
  // Only grows: a version changed in pass n wakes its copies in every later pass.
  VersionSet changed;
  for (std::uint32_t pass = 1; pass <= FINAL_PROPAGATION_PASSES; ++pass) {
    if (run_pass(ctx, changed) != PassEnd::Changed) break;
  }
  ctx.resolve_state.final_propagation_active = false;
}

}  // namespace orvane::engine::analysis::resolve
