// Searches over a node's children from a cursor.
#include "engine/analysis/child_search.hpp"

#include <algorithm>

namespace orvane::engine::analysis {

using syntax::SyntaxKind;

// Nodes and tokens of other kinds met on the way are consumed as well, so searches that share a
// cursor must run in source order: looking for `do` first leaves an earlier `in` out of reach.
std::optional<syntax::SyntaxToken> next_child_token(const syntax::SyntaxNode& node, std::size_t& cursor,
                                                    SyntaxKind kind) {
  const std::size_t count = node.child_count();
  while (cursor < count) {
    // The cursor moves before the test, so a match is not found twice and a failed search leaves
    // the cursor at the child count.
    const syntax::SyntaxElement child = node.child(cursor++);
    if (child.is_token() && child.kind() == kind) return child.as_token();
  }
  return std::nullopt;
}

std::optional<syntax::SyntaxNode> next_child_node(const syntax::SyntaxNode& node, std::size_t& cursor,
                                                  std::span<const SyntaxKind> kinds) {
  const std::size_t count = node.child_count();
  while (cursor < count) {
    const syntax::SyntaxElement child = node.child(cursor++);
    if (child.is_node() && std::find(kinds.begin(), kinds.end(), child.kind()) != kinds.end()) return child.as_node();
  }
  return std::nullopt;
}

std::optional<syntax::SyntaxToken> next_name_after_dot(const syntax::SyntaxNode& node, std::size_t& cursor,
                                                       bool& armed) {
  const std::size_t count = node.child_count();
  while (cursor < count) {
    const syntax::SyntaxElement child = node.child(cursor++);
    if (!child.is_token()) continue;
    if (child.kind() == SyntaxKind::Dot) {
      // `armed` belongs to the caller and outlives the call. For the child tokens `a . b . c` with
      // `armed` false, `a` is passed over, the dot arms the search and `b` is returned; the next
      // call returns `c`.
      armed = true;
    } else if (armed && child.kind() == SyntaxKind::Name) {
      return child.as_token();
    }
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis
