// Value kinds of expressions by their syntax alone, and with the literal kinds of locals.
#include "engine/annotations/expression_value_kinds.hpp"

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/table_shapes.hpp"
#include "engine/annotations/value_recognisers.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxNode;

// Asks for a literal first, because that answer carries the literal's text while the switch below
// gives only bare kinds.
FieldValueKind value_kind_of_expression(const AstExpr& expr, const ValueKindContext& context) {
  if (auto literal = literal_value_kind(expr)) return std::move(*literal);
  switch (SyntacticType::of_expression(expr)) {
    case SyntacticType::String: return value_kind::String{};
    case SyntacticType::Number: return value_kind::Number{};
    case SyntacticType::Boolean: return value_kind::Boolean{};
    case SyntacticType::Nil: return value_kind::Nil{};
    case SyntacticType::Function: return value_kind::Function{};
    case SyntacticType::Table:
      // The Table code alone is not enough: fields can be read only from a constructor, so any
      // other expression with that code becomes Unknown.
      if (expr.kind() != AstExpr::Kind::TableConstructor) return value_kind::Unknown{};
      return value_kind::Table{detail::deep_call([&] { return table_field_pairs(expr.node(), context); })};
    default: return value_kind::Unknown{};
  }
}

FieldValueKind value_kind_with_locals(const AstExpr& expr, const NameMap<FieldValueKind>& local_kinds,
                                      const ValueKindContext& context) {
  if (auto literal = literal_value_kind(expr)) return std::move(*literal);
  if (expr.kind() == AstExpr::Kind::Var) {
    // With no locals recorded the answer is already known, so the name is not read at all.
    if (local_kinds.empty()) return value_kind::Unknown{};
    const std::optional<std::string_view> name = sole_path_segment(expr.node());
    if (!name) return value_kind::Unknown{};
    if (const FieldValueKind* kind = find_name(local_kinds, *name)) return *kind;
    return value_kind::Unknown{};
  }
  // Constructors must not take this path, since their fields would then be classified without
  // `local_kinds`. With `x` recorded as Number, `{ a = x }` gives `a` the kind Number below, but
  // Unknown through the other function.
  if (expr.kind() != AstExpr::Kind::TableConstructor) return value_kind_of_expression(expr, context);
  std::vector<ScannedField> shape = table_shape(expr.node(), [&](const SyntaxNode&, const FieldKeyValue& split) {
    // Nested constructors re-enter this function, so the recursion goes as deep as the tables are
    // nested in the source.
    return detail::deep_call([&] { return value_kind_with_locals(split.value, local_kinds, context); });
  });
  return value_kind::Table{shape_pairs(std::move(shape))};
}

}  // namespace orvane::engine::annotations
