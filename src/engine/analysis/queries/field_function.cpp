// The value's display type comes first: it follows what the code assigned.
#include "engine/analysis/queries/field_function.hpp"

#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

std::optional<FunctionIndex> table_field_function(const AnalysisData& analysis, const FieldInfo& field) {
  if (const std::optional<core::ValueType> shown = expr_display_type(analysis, field.value_expr)) {
    // A function type can come without an index, so kind and index are both tested; such a type
    // falls through to the next source instead of ending the search.
    if (shown->kind() == core::TypeKind::Function && shown->function_index()) return shown->function_index();
  }
  if (field.ty && field.ty->kind() == core::TypeKind::Function && field.ty->function_index()) {
    return field.ty->function_index();
  }
  // Reached when neither type names a function; the value expression itself must then be a
  // literal.
  if (const auto* literal = analysis.expr(field.value_expr).as<Expr::FunctionLiteral>()) return literal->function;
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
