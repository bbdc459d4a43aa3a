// The in-place child reads agree with the lists they replace, on every node of varied snippets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/lua_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::AstExpr;
using syntax::SyntaxNode;
using testing::Lua;

TEST(InPlaceChildren, AgreeWithChildListsOnEveryNode) {
  // Argument and value lists with commas, comments and varargs; bracket keys before their values;
  // several targets and targets of every variable kind; empty argument lists; broken text.
  const std::vector<std::string> snippets = {
      "f(1, 'a', {x = 1}, ...)",
      "local a, b = g(), h -- note\n",
      "t = { [k] = v, n = 1, 'p', [1] = { y = 2 } }",
      "a.b, c[d], e:m().f = 1, 2",
      "obj:Method()  ( x ):y(z)",
      "x = (1 + 2) * -y, function() end, nil",
      "local c = f(\n  a, --[[ c ]] b\n)",
      "f(, 1",
  };
  for (const std::string& text : snippets) {
    const Lua lua(text);
    for (const SyntaxNode node : lua.root().descendant_nodes()) {
      SCOPED_TRACE(text + " at node " + std::to_string(node.index()));
      const std::vector<AstExpr> expressions = node.child_expressions();
      for (std::size_t k = 0; k <= expressions.size() + 1; ++k) {
        const std::optional<AstExpr> expected = k < expressions.size() ? std::optional(expressions[k]) : std::nullopt;
        EXPECT_EQ(child_expression_at(node, k), expected) << "position " << k;
      }
      const std::optional<AstExpr> last = expressions.empty() ? std::nullopt : std::optional(expressions.back());
      EXPECT_EQ(last_child_expression(node), last);
      const std::optional<AstExpr> sole_expression =
          expressions.size() == 1 ? std::optional(expressions[0]) : std::nullopt;
      EXPECT_EQ(sole_child_expression(node), sole_expression);
      const std::vector<SyntaxNode> vars = node.var_children();
      const std::optional<SyntaxNode> sole = vars.size() == 1 ? std::optional(vars[0]) : std::nullopt;
      EXPECT_EQ(sole_var_child(node), sole);
    }
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
