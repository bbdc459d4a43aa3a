// Equality records: `x == <var>` holding in a branch, kept for type resolution to type x
// like the other side.
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/static_names.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;

// Gives none both for an operand that is not a single variable name and for a name that the lookup
// doesn't find.
std::optional<SymbolIndex> var_operand_symbol(const AnalysisData& data, const AstExpr& operand, ScopeIndex scope) {
  const std::optional<std::string> name = single_var_name(operand);
  if (!name) return std::nullopt;
  return lookup_name(data, SymbolNameRef::name(*name), scope);
}

void fact_equal_expressions(AnalysisContext& ctx, const AstExpr& left, const AstExpr& right, ScopeIndex lookup_scope,
                            ScopeIndex branch_scope) {
  std::optional<SymbolIndex> symbol;
  const AstExpr* other = nullptr;
  // The left side has priority: for `x == y` with x resolved, the record pairs x with the lowered
  // y, and y gets no record of its own. The right side is tried only when the left yields no
  // symbol.
  if (const std::optional<SymbolIndex> l = var_operand_symbol(ctx, left, lookup_scope)) {
    // A comparison with a literal, such as `x == 5`, records nothing.
    if (right.kind() != AstExpr::Kind::Var) return;
    symbol = l;
    other = &right;
  } else if (const std::optional<SymbolIndex> r = var_operand_symbol(ctx, right, lookup_scope)) {
    if (left.kind() != AstExpr::Kind::Var) return;
    symbol = r;
    other = &left;
  } else {
    return;
  }
  // Lowered last, so rejected comparisons lower nothing. Names resolve in the lookup scope, while
  // the record holds for the branch scope.
  const ExprId value = lower_expression_with_cast(ctx, *other, lookup_scope).value;
  ctx.narrowing_state.equality_records.push_back(EqualityRecord{*symbol, value, branch_scope});
}

}  // namespace orvane::engine::analysis::narrowing
