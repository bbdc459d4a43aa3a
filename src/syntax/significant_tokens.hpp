// The first and last tokens inside a node's text range, skipping the trivia the tree keeps inside nodes.
#pragma once

#include <cstdint>
#include <optional>

#include "syntax/tree.hpp"

namespace orvane::syntax {

// A node keeps trailing trivia (white space, line breaks, even the comments of the next line)
// and some leading white space among its children; its text range covers only its
// significant tokens. These answer the tokens at the two ends of that range; none for a node
// without significant tokens. One path down the tree, no allocation.
std::optional<SyntaxToken> first_significant_token(const SyntaxNode& node);
std::optional<SyntaxToken> last_significant_token(const SyntaxNode& node);

// The first and last token indices of a node's subtree, trivia included: what `first_token` and
// `last_token` answer, found by one path down the tree when that path ends in a token. A
// subtree's tokens are one run of the token array, so the two indices bound its tokens.
struct TokenSpan {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};
std::optional<TokenSpan> subtree_token_span(const SyntaxNode& node);
// Its `first` alone, for callers that look only above a node: one path down instead of two.
std::optional<std::uint32_t> subtree_first_token(const SyntaxNode& node);

}  // namespace orvane::syntax
