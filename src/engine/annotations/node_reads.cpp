// Parts of a syntax node read in place, without building lists.
#include "engine/annotations/node_reads.hpp"

#include <vector>

namespace orvane::engine::annotations {

std::size_t child_expression_count(const syntax::SyntaxNode& node, std::size_t limit) {
  std::size_t count = 0;
  for_each_child_expression(node, [&](const syntax::AstExpr&) { return ++count < limit; });
  return count;
}

std::optional<syntax::AstExpr> child_expression_at(const syntax::SyntaxNode& node, std::size_t position) {
  std::optional<syntax::AstExpr> found;
  std::size_t seen = 0;
  for_each_child_expression(node, [&](const syntax::AstExpr& expr) {
    if (seen++ != position) return true;
    found = expr;
    return false;
  });
  return found;
}

std::optional<std::string_view> sole_path_segment(const syntax::SyntaxNode& node) {
  // Most nodes asked are plain names: a NameRef of tokens alone has its Name tokens as its
  // segments, read here without the list.
  if (node.kind() == syntax::SyntaxKind::NameRef) {
    std::optional<std::string_view> only;
    bool plain = true;
    std::size_t names = 0;
    for (syntax::SyntaxElement e : node.children()) {
      if (e.is_node()) {
        plain = false;
        break;
      }
      if (e.kind() == syntax::SyntaxKind::Name && names++ == 0) only = e.as_token().text();
    }
    if (plain) return names == 1 ? only : std::nullopt;
  }
  // One list per thread, kept between calls.
  thread_local std::vector<std::string_view> views;
  views.clear();
  node.static_path_views(views);
  if (views.size() != 1) return std::nullopt;
  return views.front();
}

}  // namespace orvane::engine::annotations
