// Counts what the static path walk would collect: the names before any `[` of the node and
// of the access chain below it, and a bracket key only when it is a string literal.
#include "engine/diagnostics/path_segment_count.hpp"

#include <optional>

#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;

bool continues_path(SyntaxKind kind) {
  return kind == SyntaxKind::NameRef || kind == SyntaxKind::DotAccess || kind == SyntaxKind::BracketAccess;
}

// A chain nests one level per link: the first continuing child is followed in the loop,
// any further one (only in a malformed tree) through recursion. The count is a sum, so the
// order does not matter.
void count_segments(const syntax::SyntaxNode& node, std::size_t& count) {
  for (syntax::SyntaxNode at = node;;) {
    const bool bracket = at.kind() == SyntaxKind::BracketAccess;
    bool after_bracket = false;
    std::optional<syntax::SyntaxNode> next;
    for (const syntax::SyntaxElement e : at.children()) {
      if (e.is_token()) {
        if (bracket && e.kind() == SyntaxKind::LeftSquareBracket) {
          after_bracket = true;
        } else if (!after_bracket && e.kind() == SyntaxKind::Name) {
          ++count;
        }
        continue;
      }
      if (after_bracket) {
        // The key: the first node after the `[`.
        const syntax::SyntaxNode key = e.as_node();
        if (key.kind() == SyntaxKind::Literal && key.has_child_of_kind(SyntaxKind::String)) ++count;
        break;
      }
      if (continues_path(e.kind())) {
        const syntax::SyntaxNode child = e.as_node();
        if (!next) {
          next = child;
        } else {
          platform::grow_stack([&] { count_segments(child, count); });
        }
      }
    }
    if (!next) return;
    at = *next;
  }
}

}  // namespace

std::size_t static_path_segment_count(const syntax::SyntaxNode& node) {
  std::size_t count = 0;
  count_segments(node, count);
  return count;
}

}  // namespace orvane::engine::diagnostics
