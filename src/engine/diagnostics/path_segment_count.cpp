// Counts what the static path walk would collect: the names before any `[` of the node and
// of the access chain below it, and a bracket key only when it is a string literal.
#include "engine/diagnostics/path_segment_count.hpp"

#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;

bool continues_path(SyntaxKind kind) {
  return kind == SyntaxKind::NameRef || kind == SyntaxKind::DotAccess || kind == SyntaxKind::BracketAccess;
}

void count_segments(const syntax::SyntaxNode& node, std::size_t& count) {
  const bool bracket = node.kind() == SyntaxKind::BracketAccess;
  bool after_bracket = false;
  for (const syntax::SyntaxElement e : node.children()) {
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
      return;
    }
    if (continues_path(e.kind())) {
      const syntax::SyntaxNode child = e.as_node();
      platform::grow_stack([&] { count_segments(child, count); });
    }
  }
}

}  // namespace

std::size_t static_path_segment_count(const syntax::SyntaxNode& node) {
  std::size_t count = 0;
  count_segments(node, count);
  return count;
}

}  // namespace orvane::engine::diagnostics
