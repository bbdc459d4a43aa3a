// Narrowing versions: a new version of a file symbol in a branch scope whose value is
// a view over the version it narrows (or which carries a fixed type).
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/scope_chain.hpp"

namespace orvane::engine::analysis::narrowing {

namespace {

// The newest version made in the scope or one enclosing it; version 0 when none.
std::uint64_t version_by_scope_chain(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) {
  const auto& versions = data.symbol(symbol).versions;
  for (std::uint64_t i = versions.size(); i-- > 0;)
    if (scope_encloses(data, versions[i].scope, scope)) return i;
  return 0;
}

// Appends SymbolRef(symbol, narrowed) and the view over it, then the version whose source
// is the view. Ids only: the pushes may move the expression and symbol tables.
template <class MakeView>
std::optional<std::uint64_t> push_view_version(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope,
                                               bool by_scope_chain, MakeView&& make_view) {
  if (symbol.is_global()) return std::nullopt;
  const std::uint64_t narrowed =
      by_scope_chain ? version_by_scope_chain(ctx, symbol, scope) : visible_version(ctx, symbol, scope);
  const DefNode def = ctx.version(symbol, narrowed).def;
  const ExprId ref = ctx.push_expr(Expr::SymbolRef{symbol, narrowed});
  const ExprId view = ctx.push_expr(make_view(ref));
  return ir::append_version(ctx, symbol, def, scope, view);
}

}  // namespace

std::optional<std::uint64_t> push_truthy_version(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  return push_view_version(ctx, symbol, scope, false, [](ExprId ref) { return Expr::TruthyView{ref}; });
}

std::optional<std::uint64_t> push_narrowed_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                   ScopeIndex scope, bool by_scope_chain) {
  return push_view_version(ctx, symbol, scope, by_scope_chain,
                           [&](ExprId ref) { return Expr::NarrowByType{ref, std::move(type)}; });
}

std::optional<std::uint64_t> push_excluded_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                   ScopeIndex scope, bool by_scope_chain) {
  return push_view_version(ctx, symbol, scope, by_scope_chain,
                           [&](ExprId ref) { return Expr::NarrowExcludeType{ref, std::move(type)}; });
}

std::optional<std::uint64_t> push_typed_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                ScopeIndex scope) {
  if (symbol.is_global()) return std::nullopt;
  const DefNode def = ctx.version(symbol, visible_version(ctx, symbol, scope)).def;
  return ir::append_version(ctx, symbol, def, scope, std::nullopt, std::move(type));
}

}  // namespace orvane::engine::analysis::narrowing
