// Forward scan over the token array from the definition's first token.
#include "engine/analysis/queries/name_token_range.hpp"

#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis {

std::optional<syntax::TextRange> name_token_range_at(const syntax::SyntaxTree& tree, syntax::TextSize from,
                                                     syntax::TextSize limit, std::string_view name) {
  const syntax::TokenAtOffset at = tree.token_at_offset(from);
  if (at.is_none()) return std::nullopt;
  // Between two tokens the definition begins with the right one.
  const syntax::SyntaxToken first = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
  const auto tokens = tree.tokens();
  for (std::size_t i = first.index(); i < tokens.size(); ++i) {
    const syntax::SyntaxToken token(&tree, static_cast<std::uint32_t>(i));
    const syntax::TextRange range = token.text_range();
    if (range.start >= limit) break;
    const syntax::SyntaxKind kind = token.kind();
    if ((kind == syntax::SyntaxKind::Name || kind == syntax::SyntaxKind::Parameter) && token.text() == name)
      return range;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis
