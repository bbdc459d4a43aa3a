// Parts of a syntax node read in place: its expression children and a one-segment static path,
// without the lists the syntax layer builds for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// The expression children of `node` in order, handed to `visit` until it returns false: the
// scans ask about one or two arguments far more often than they keep the list.
template <class Visit>
void for_each_child_expression(const syntax::SyntaxNode& node, const Visit& visit) {
  for (syntax::SyntaxElement e : node.children()) {
    if (!e.is_node()) continue;
    if (auto expr = syntax::AstExpr::cast(e.as_node()); expr && !visit(*expr)) return;
  }
}

// The first expression children of `node` into `out`, in one walk; how many there are,
// counting no further than one past the span's size (so that "exactly n" is one test).
inline std::size_t first_child_expressions(const syntax::SyntaxNode& node, std::span<std::optional<syntax::AstExpr>> out) {
  std::size_t count = 0;
  for_each_child_expression(node, [&](const syntax::AstExpr& expr) {
    if (count < out.size()) out[count] = expr;
    return ++count <= out.size();
  });
  return count;
}

// How many expression children `node` has, counting no further than `limit`.
std::size_t child_expression_count(const syntax::SyntaxNode& node, std::size_t limit = SIZE_MAX);

// The expression child at `position` (from 0), if there is one.
std::optional<syntax::AstExpr> child_expression_at(const syntax::SyntaxNode& node, std::size_t position);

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

// The only expression child (as `child_expressions()` when it holds exactly one), or none.
inline std::optional<syntax::AstExpr> sole_child_expression(const syntax::SyntaxNode& node) {
  std::optional<syntax::AstExpr> out;
  for (syntax::SyntaxElement e : node.children()) {
    if (!e.is_node()) continue;
    if (std::optional<syntax::AstExpr> x = syntax::AstExpr::cast(e.as_node())) {
      if (out) return std::nullopt;
      out = x;
    }
  }
  return out;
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

// The segment of a static path that has exactly one, as a view into the source text.
std::optional<std::string_view> sole_path_segment(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::annotations
