// Whether a position lies in a `local` declaration.
#include "syntax/local_declaration.hpp"

namespace orvane::syntax {

bool is_local_declaration_at(const SyntaxTree& tree, TextSize offset) {
  const TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return false;
  const SyntaxToken token = at.kind == TokenAtOffset::Kind::Between ? at.right : at.left;
  std::optional<SyntaxNode> node = token.parent();
  while (node) {
    switch (node->kind()) {
      // A block met first means the token belongs to some other statement, so code inside the body
      // of a `local function` gives false.
      case SyntaxKind::Block: return false;
      case SyntaxKind::LocalAssignStatement: return true;
      // The nearest definition decides: a function without its own `local` token gives false.
      case SyntaxKind::FunctionDefinition: return node->child_token_of_kind(SyntaxKind::LocalKeyword).has_value();
      default: node = node->parent();
    }
  }
  return false;
}

}  // namespace orvane::syntax
