// Parts of a syntax node read in place: its expression children and a one-segment static path,
// without the lists the syntax layer builds for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// How many expression children `node` has, counting no further than `limit`.
std::size_t child_expression_count(const syntax::SyntaxNode& node, std::size_t limit = SIZE_MAX);

// The expression child at `position` (from 0), if there is one.
std::optional<syntax::AstExpr> child_expression_at(const syntax::SyntaxNode& node, std::size_t position);

// The segment of a static path that has exactly one, as a view into the source text.
std::optional<std::string_view> sole_path_segment(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::annotations
