// Final version propagation: versions that copy, merge or view other versions are
// re-resolved after the iterations, so the last types flow along chains of copies.
#include <type_traits>
#include <variant>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/version_operations.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

// The inner expression of the views that may read a version (ClassNarrow and SameAs do not count).
std::optional<ExprId> viewed_expr(const Expr& e) {
  return std::visit(
      [](const auto& v) -> std::optional<ExprId> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Expr::NonNilView> || std::is_same_v<T, Expr::TruthyView> ||
                      std::is_same_v<T, Expr::FalsyView> || std::is_same_v<T, Expr::WidenWith> ||
                      std::is_same_v<T, Expr::NarrowExcludeType> || std::is_same_v<T, Expr::NarrowByType>) {
          return v.inner;
        } else {
          return std::nullopt;
        }
      },
      e.variant());
}

// Whether a version with this source may have gone stale since the iterations.
bool needs_re_resolution(const AnalysisContext& ctx, SymbolIndex symbol, ExprId source, const VersionSet& changed) {
  const Expr& e = ctx.expr(source);
  if (e.kind() == ExprKind::BranchMerge) return true;
  if (const auto* ref = e.as<Expr::SymbolRef>()) {
    if (ref->symbol == symbol) return true;
    return !changed.empty() && changed.contains({ref->symbol, ref->version});
  }
  const std::optional<ExprId> inner = viewed_expr(e);
  return inner && ctx.expr(*inner).kind() == ExprKind::SymbolRef;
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
