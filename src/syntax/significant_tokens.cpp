// The first and last tokens inside a node's text range, skipping the trivia the tree keeps inside nodes.
#include "syntax/significant_tokens.hpp"

namespace orvane::syntax {

namespace {

// Index of the first token whose start is at or after `offset` (the token count when none is).
std::uint32_t first_token_from(const TokenTable& tokens, TextSize offset) {
  std::uint32_t lo = 0;
  auto hi = static_cast<std::uint32_t>(tokens.size());
  while (lo < hi) {
    std::uint32_t mid = lo + (hi - lo) / 2;
    if (tokens.start(mid) < offset) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace

std::optional<SyntaxToken> first_significant_token(const SyntaxNode& node) {
  auto range = node.text_range();
  if (!range) return std::nullopt;
  const TokenTable tokens = node.tree().tokens();
  std::uint32_t i = first_token_from(tokens, range->start);
  if (i >= tokens.size()) return std::nullopt;
  return SyntaxToken(&node.tree(), i);
}

std::optional<SyntaxToken> last_significant_token(const SyntaxNode& node) {
  auto range = node.text_range();
  if (!range) return std::nullopt;
  const TokenTable tokens = node.tree().tokens();
  std::uint32_t end = first_token_from(tokens, range->end);
  std::uint32_t first = first_token_from(tokens, range->start);
  if (end <= first) {
    // An empty range: the one token that starts there, if any.
    if (first >= tokens.size()) return std::nullopt;
    return SyntaxToken(&node.tree(), first);
  }
  return SyntaxToken(&node.tree(), end - 1);
}

}  // namespace orvane::syntax
