// Test helper: the expression of a built snippet whose source text is exactly the given text.
#pragma once

#include <optional>
#include <string_view>

#include "narrowing_fixture.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::testing {

// The outermost expression whose text equals `text`; none when there is no such expression.
inline std::optional<syntax::AstExpr> expr_of(const NarrowBuilt& built, std::string_view text) {
  for (syntax::SyntaxNode node : built.tree->root().descendant_nodes()) {
    if (node.text() != text) continue;
    if (std::optional<syntax::AstExpr> expr = syntax::AstExpr::cast(node)) return expr;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::testing
