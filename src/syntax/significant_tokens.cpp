// The first and last tokens inside a node's text range, skipping the trivia the tree keeps inside nodes.
#include "syntax/significant_tokens.hpp"

namespace orvane::syntax {

namespace {

// Walks down from `node` towards its first (or last) significant token: a node's range starts at
// its first child that is a significant token or a node with a range, so one path down suffices.
template <bool kFromBack>
std::optional<SyntaxToken> edge_significant_token(const SyntaxNode& node) {
  const SyntaxTree& tree = node.tree();
  std::uint32_t current = node.index();
  if (tree.node_record(current).start == kNoStart) return std::nullopt;
  const ChildEntry* all = tree.children().data();
  for (;;) {
    const NodeRecord& d = tree.node_record(current);
    const ChildEntry* b = all + d.children_start;
    bool descended = false;
    for (std::uint32_t k = 0; k < d.children_len; ++k) {
      const ChildEntry e = b[kFromBack ? d.children_len - 1 - k : k];
      if (e.is_token()) {
        if (!is_trivia(tree.token_kind(e.index()))) return SyntaxToken(&tree, e.index());
      } else if (tree.node_record(e.index()).start != kNoStart) {
        current = e.index();
        descended = true;
        break;
      }
    }
    if (!descended) return std::nullopt;
  }
}

// The outermost token on one side of the subtree; an empty node on the way needs the full walk.
// Kept inline in both callers: the span is asked for on nearly every statement.
template <bool kFromBack>
[[gnu::always_inline]] inline std::optional<std::uint32_t> edge_token_index(const SyntaxNode& node) {
  const SyntaxTree& tree = node.tree();
  const ChildEntry* all = tree.children().data();
  std::uint32_t current = node.index();
  for (;;) {
    const NodeRecord& d = tree.node_record(current);
    if (d.children_len == 0) break;
    const ChildEntry e = all[d.children_start + (kFromBack ? d.children_len - 1 : 0)];
    if (e.is_token()) return e.index();
    current = e.index();
  }
  auto token = kFromBack ? node.last_token() : node.first_token();
  if (!token) return std::nullopt;
  return token->index();
}

}  // namespace

std::optional<TokenSpan> subtree_token_span(const SyntaxNode& node) {
  auto first = edge_token_index<false>(node);
  auto last = edge_token_index<true>(node);
  if (!first || !last) return std::nullopt;
  return TokenSpan{*first, *last};
}

std::optional<std::uint32_t> subtree_first_token(const SyntaxNode& node) { return edge_token_index<false>(node); }

std::optional<SyntaxToken> first_significant_token(const SyntaxNode& node) { return edge_significant_token<false>(node); }

std::optional<SyntaxToken> last_significant_token(const SyntaxNode& node) { return edge_significant_token<true>(node); }

}  // namespace orvane::syntax
