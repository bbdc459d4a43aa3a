// The text of a node's first expression child when that child is a string literal.
#include "engine/diagnostics/string_literal_key.hpp"

#include <string_view>

#include "syntax/ast.hpp"

namespace orvane::engine::diagnostics {

std::optional<std::string_view> first_string_literal_child_text(const syntax::SyntaxTree& tree, std::uint32_t node) {
  for (const syntax::SyntaxElement child : syntax::SyntaxNode(&tree, node).children()) {
    if (!child.is_node()) continue;
    const std::optional<syntax::AstExpr> expr = syntax::AstExpr::cast(child.as_node());
    if (!expr) continue;
    if (expr->kind() != syntax::AstExpr::Kind::Literal) return std::nullopt;
    const std::optional<syntax::SyntaxToken> token = expr->node().child_token_of_kind(syntax::SyntaxKind::String);
    if (!token) return std::nullopt;
    std::string_view text = token->text();
    const auto is_quote = [](char c) { return c == '\'' || c == '"'; };
    while (!text.empty() && is_quote(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_quote(text.back())) text.remove_suffix(1);
    return text;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::diagnostics
