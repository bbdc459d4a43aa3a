// The pre-order node list the rules share: the descendant walk's order and kinds, one list
// per pass, a fresh one outside a pass or for another tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/diagnostics/shared_node_order.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics {
namespace {

std::vector<std::uint32_t> indices(const NodeOrder& order) {
  std::vector<std::uint32_t> out;
  for (const OrderedNode& node : order) out.push_back(node.index);
  return out;
}

TEST(SharedNodeOrder, SameOrderAndKindsAsTheDescendantWalk) {
  const syntax::SyntaxTree tree = syntax::parser::parse(
      "local t = { a = 1, [2] = { b = f(x) } }\n"
      "function t.m(self, ...) if self.a and not x then return t[1] end end\n"
      "while t.a < 3 do t.a = t.a + 1 end\n");
  std::vector<std::uint32_t> walked;
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) walked.push_back(node.index());
  const auto listed = nodes_in_preorder(tree);
  EXPECT_EQ(indices(*listed), walked);
  for (const OrderedNode& node : *listed) EXPECT_EQ(node.kind, tree.node_kind(node.index));
}

TEST(SharedNodeOrder, OneListPerPassAndTree) {
  const syntax::SyntaxTree tree = syntax::parser::parse("local a = b.c\n");
  const syntax::SyntaxTree other = syntax::parser::parse("print(1)\n");
  EXPECT_NE(nodes_in_preorder(tree), nodes_in_preorder(tree));
  {
    const SharedNodeOrder pass(tree);
    EXPECT_EQ(nodes_in_preorder(tree), nodes_in_preorder(tree));
    EXPECT_NE(nodes_in_preorder(other), nodes_in_preorder(other));
    EXPECT_EQ(indices(*nodes_in_preorder(other)).size(), other.nodes().size());
  }
  EXPECT_NE(nodes_in_preorder(tree), nodes_in_preorder(tree));
}

}  // namespace
}  // namespace orvane::engine::diagnostics
