// Where the content of a string literal begins.
#include "engine/analysis/string_content_offset.hpp"

#include <string_view>

namespace orvane::engine::analysis {

// The delimiter's length is read from the token but added to `offset`, so the result is the
// content's start only when `offset` is the token's own start.
syntax::TextSize string_content_offset(const syntax::SyntaxTree& tree, syntax::TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return offset;
  const syntax::SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
  if (token.kind() != syntax::SyntaxKind::String) return offset;
  const std::string_view text = token.text();
  if (text.empty()) return offset;
  if (text.front() != '[') return offset + 1;
  // With `[==[x]==]` at offset 10 the level is 2 and the result is 14.
  syntax::TextSize level = 0;
  while (level + 1 < text.size() && text[level + 1] == '=') ++level;
  return offset + 2 + level;
}

}  // namespace orvane::engine::analysis
