// Single writes into the per-scope fact maps and the name reading the condition walks
// share; the builders add propagation on top of these.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/narrowing_types.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing {

inline void add_non_nil(AnalysisContext& ctx, ScopeIndex scope, FactTarget target) {
  ctx.facts.non_nil[scope].insert(std::move(target));
}
inline void add_truthy(AnalysisContext& ctx, ScopeIndex scope, FactTarget target) {
  ctx.facts.truthy[scope].insert(std::move(target));
}
// Replaces an earlier narrowed type of the target in the scope.
inline void set_narrowed(AnalysisContext& ctx, ScopeIndex scope, FactTarget target, core::ValueType type) {
  ctx.facts.narrowed_types[scope].insert_or_assign(std::move(target), std::move(type));
}
inline void set_symbol_type(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol, core::ValueType type) {
  ctx.facts.type_facts[scope].insert_or_assign(symbol, std::move(type));
}

// The symbol a name denotes from the scope.
inline std::optional<SymbolIndex> resolve_name(const AnalysisData& data, const std::string& name, ScopeIndex scope) {
  return lookup_name(data, SymbolNameRef::name(name), scope);
}

// The display path of a `Var` operand (the base name first); empty for other operands.
inline std::vector<std::string> var_path(const syntax::AstExpr& expr) {
  if (expr.kind() != syntax::AstExpr::Kind::Var) return {};
  return expr.node().display_path();
}

}  // namespace orvane::engine::analysis::narrowing
