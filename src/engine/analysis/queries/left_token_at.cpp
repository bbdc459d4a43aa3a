// Lookups at an offset just past a token (a cursor after a closing quote) mean that token.
#include "engine/analysis/queries/left_token_at.hpp"

namespace orvane::engine::analysis::queries {

std::optional<syntax::SyntaxToken> left_token_at(const syntax::SyntaxTree& tree, syntax::TextSize offset) {
  if (offset > 0) {
    const syntax::TokenAtOffset before = tree.token_at_offset(offset - 1);
    if (!before.is_none()) return before.left;
  }
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return std::nullopt;
  return at.left;
}

}  // namespace orvane::engine::analysis::queries
