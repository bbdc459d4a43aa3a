// Unary operators: `not`, `#` and unary minus.
#include "engine/analysis/resolve/unary_operators.hpp"

#include "engine/analysis/resolve/metamethods.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/rules.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

std::optional<ValueType> unary_operator_type(const AnalysisContext& ctx, OperatorCode op,
                                             const std::optional<ValueType>& operand) {
  // `not` gives a boolean whatever its operand is, so it is answered before the test for an
  // untyped operand.
  if (op == OperatorCode::Not) return ValueType::boolean();
  if (!operand) return std::nullopt;
  // Operators on a secret act on its value; the result is not secret again.
  const ValueType stripped = operand->contains_secret() ? operand->without_secret() : *operand;
  switch (op) {
    case OperatorCode::Len:
      // A result from "__len" wins. Without one, a table falls through to `number`, like any other
      // typed operand.
      if (const std::optional<TableIndex> table = stripped.table_index()) {
        if (auto result = metamethod_return_type(ctx, *table, "__len")) return result;
      }
      return ValueType::number();
    case OperatorCode::Sub:
      // Numeric operands are settled before the metamethod lookup. Unlike `#`, unary minus has no
      // fallback: a table has only what "__unm" gives, and other types get none.
      if (stripped.unwrapped().is_numeric()) return ValueType::number();
      if (const std::optional<TableIndex> table = stripped.table_index()) {
        return metamethod_return_type(ctx, *table, "__unm");
      }
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<ValueType> resolve_unary(AnalysisContext& ctx, ExprId, const Expr::Unary& expr) {
  const OperatorCode op = expr.op;
  // The operand is resolved for `not` too, although its type does not affect that result.
  const std::optional<ValueType> operand = resolve_expr(ctx, expr.operand);
  return unary_operator_type(ctx, op, operand);
}

}  // namespace orvane::engine::analysis::resolve
