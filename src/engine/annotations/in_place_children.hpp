// One expression or target child of a node read in place: the scans want one entry of a list
// per statement or call, so they build no list for it.
#pragma once

#include <cstddef>
#include <optional>

#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

// The expression child at 0-based `position` (as `child_expressions()[position]`), or none.
inline std::optional<syntax::AstExpr> nth_child_expression(const syntax::SyntaxNode& node, std::size_t position) {
  for (syntax::SyntaxElement e : node.children()) {
    if (e.is_token()) continue;
    if (std::optional<syntax::AstExpr> x = syntax::AstExpr::cast(e.as_node())) {
      if (position == 0) return x;
      --position;
    }
  }
  return std::nullopt;
}

// The last expression child (as `child_expressions().back()`), or none.
inline std::optional<syntax::AstExpr> last_child_expression(const syntax::SyntaxNode& node) {
  const syntax::ChildRange children = node.children();
  for (std::size_t i = children.size(); i-- > 0;) {
    const syntax::SyntaxElement e = children[i];
    if (e.is_token()) continue;
    if (std::optional<syntax::AstExpr> x = syntax::AstExpr::cast(e.as_node())) return x;
  }
  return std::nullopt;
}

// The only variable child (as `var_children()` when it holds exactly one), or none.
inline std::optional<syntax::SyntaxNode> sole_var_child(const syntax::SyntaxNode& node) {
  std::optional<syntax::SyntaxNode> out;
  for (syntax::SyntaxElement e : node.children()) {
    if (e.is_token()) continue;
    const syntax::SyntaxKind k = e.as_node().kind();
    if (k != syntax::SyntaxKind::NameRef && k != syntax::SyntaxKind::DotAccess && k != syntax::SyntaxKind::MethodCall &&
        k != syntax::SyntaxKind::BracketAccess) {
      continue;
    }
    if (out) return std::nullopt;
    out = e.as_node();
  }
  return out;
}

}  // namespace orvane::engine::annotations
