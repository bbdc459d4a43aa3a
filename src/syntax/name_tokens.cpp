// The last Name token of a subtree, found from the end of its run of tokens.
#include "syntax/significant_tokens.hpp"
#include "syntax/tree.hpp"

namespace orvane::syntax {

std::optional<SyntaxToken> SyntaxNode::last_name_token() const {
  // Most nodes asked (names, member accesses) end in their name: read off the last child,
  // it needs no search of the tokens.
  const ChildRange kids = children();
  if (kids.size() != 0) {
    const SyntaxElement last = kids[kids.size() - 1];
    if (last.is_token() && last.kind() == SyntaxKind::Name) return last.as_token();
  }
  auto span = subtree_token_span(*this);
  if (!span) return std::nullopt;
  // A subtree's tokens are one run of the token array in pre-order, so its last Name token
  // is the last one of that run.
  const TokenTable tokens = tree().tokens();
  for (std::uint32_t i = span->last + 1; i-- > span->first;) {
    if (tokens.kind(i) == SyntaxKind::Name) return SyntaxToken(&tree(), i);
  }
  return std::nullopt;
}

}  // namespace orvane::syntax
