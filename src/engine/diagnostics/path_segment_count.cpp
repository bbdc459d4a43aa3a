// Counts what the static path walk would collect: the names before any `[` of the node and
// of the access chain below it, and a bracket key only when it is a string literal.
#include "engine/diagnostics/path_segment_count.hpp"

#include <algorithm>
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
// order does not matter, and the walk stops once it passes `limit`. Read off the tree's
// arrays: this runs for most access nodes of a file.
void count_segments(const syntax::SyntaxTree& tree, std::uint32_t node, std::size_t limit, std::size_t& count) {
  const auto& children = tree.children();
  for (std::uint32_t at = node;;) {
    const bool bracket = tree.node_kind(at) == SyntaxKind::BracketAccess;
    bool after_bracket = false;
    std::optional<std::uint32_t> next;
    const syntax::NodeRecord& record = tree.node_record(at);
    for (std::uint32_t i = 0; i < record.children_len; ++i) {
      const syntax::ChildEntry e = children[record.children_start + i];
      if (e.is_token()) {
        const SyntaxKind kind = tree.token_kind(e.index());
        if (bracket && kind == SyntaxKind::LeftSquareBracket) {
          after_bracket = true;
        } else if (!after_bracket && kind == SyntaxKind::Name) {
          if (++count > limit) return;
        }
        continue;
      }
      if (after_bracket) {
        // The key: the first node after the `[`.
        const syntax::SyntaxNode key(&tree, e.index());
        if (key.kind() == SyntaxKind::Literal && key.has_child_of_kind(SyntaxKind::String) && ++count > limit) return;
        break;
      }
      if (continues_path(tree.node_kind(e.index()))) {
        if (!next) {
          next = e.index();
        } else {
          platform::grow_stack([&] { count_segments(tree, e.index(), limit, count); });
          if (count > limit) return;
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
  count_segments(node.tree(), node.index(), static_cast<std::size_t>(-1), count);
  return count;
}

std::size_t static_path_segment_count_up_to(const syntax::SyntaxNode& node, std::size_t limit) {
  std::size_t count = 0;
  count_segments(node.tree(), node.index(), limit, count);
  return std::min(count, limit);
}

std::size_t var_child_count(const syntax::SyntaxNode& node) {
  std::size_t count = 0;
  for (const syntax::SyntaxElement child : node.children()) {
    if (!child.is_node()) continue;
    const syntax::SyntaxKind kind = child.kind();
    count += kind == syntax::SyntaxKind::NameRef || kind == syntax::SyntaxKind::DotAccess ||
             kind == syntax::SyntaxKind::MethodCall || kind == syntax::SyntaxKind::BracketAccess;
  }
  return count;
}

std::size_t name_count(const syntax::SyntaxNode& names) {
  std::size_t count = 0;
  for (const syntax::SyntaxElement e : names.children()) count += e.is_token() && e.kind() == syntax::SyntaxKind::Name;
  return count;
}

}  // namespace orvane::engine::diagnostics
