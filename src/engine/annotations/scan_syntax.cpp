// Small read-only questions the declaration scans ask of the syntax tree: how a table field splits.
#include "engine/annotations/scan_syntax.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

std::optional<FieldKeyValue> field_key_value(const SyntaxNode& field) {
  syntax::FieldParts parts = syntax::Field::parts(field);
  if (parts.kind == syntax::FieldParts::Kind::Positional) return std::nullopt;
  if (parts.kind == syntax::FieldParts::Kind::Named) {
    syntax::TextRange range = field.text_range().value_or(syntax::TextRange{0, 0});
    if (auto name = field.child_token_of_kind(SyntaxKind::Name)) range = name->text_range();
    return FieldKeyValue{*parts.value, std::move(parts.key), range};
  }
  auto key = field.bracket_string_key();
  if (!key) return std::nullopt;
  std::optional<AstExpr> key_expr;
  for (syntax::SyntaxElement e : field.children()) {
    if (!e.is_node()) continue;
    auto expr = AstExpr::cast(e.as_node());
    if (!expr) continue;
    if (!key_expr) {
      key_expr = expr;
      continue;
    }
    return FieldKeyValue{*expr, std::move(*key), key_expr->node().text_range().value_or(syntax::TextRange{0, 0})};
  }
  return std::nullopt;
}

}  // namespace orvane::engine::annotations
