// The pre-order node list the rules share: the descendant walk's order and kinds, one list
// per pass, a fresh one outside a pass or for another tree.
#include <gtest/gtest.h>

#include <array>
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

// The kind counts the list keeps, against a count over its entries.
void expect_kind_counts_match(const NodeOrder& order) {
  std::array<std::uint32_t, syntax::kSyntaxKindCount> counted{};
  for (const OrderedNode& node : order) ++counted[static_cast<std::size_t>(node.kind)];
  EXPECT_EQ(order.kind_counts, counted);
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
  expect_kind_counts_match(*listed);
}

// A hand-built tree whose root lists one node twice: the list still follows the walk,
// which visits that node (and what lies below it) at each place.
TEST(SharedNodeOrder, NodeReachedTwiceIsListedAtEachPlace) {
  using syntax::ChildEntry;
  using syntax::NodeData;
  using syntax::SyntaxKind;
  const std::vector<NodeData> nodes = {
      NodeData{0, 1, 0, 0, 3, SyntaxKind::Block, false},
      NodeData{0, 1, 0, 3, 1, SyntaxKind::NameRef, true},
      NodeData{0, 1, 1, 4, 1, SyntaxKind::Literal, true},
  };
  const std::vector<syntax::TokenData> tokens = {syntax::TokenData{0, 1, 2, SyntaxKind::Name}};
  const std::vector<ChildEntry> children = {ChildEntry{1, ChildEntry::kNode}, ChildEntry{1, ChildEntry::kNode},
                                            ChildEntry{0, ChildEntry::kToken}, ChildEntry{2, ChildEntry::kNode},
                                            ChildEntry{0, ChildEntry::kToken}};
  const syntax::SyntaxTree tree("x", nodes, tokens, children, {});
  std::vector<std::uint32_t> walked;
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) walked.push_back(node.index());
  ASSERT_EQ(walked, (std::vector<std::uint32_t>{0, 1, 2, 1, 2}));
  const auto listed = nodes_in_preorder(tree);
  EXPECT_EQ(indices(*listed), walked);
  for (const OrderedNode& node : *listed) EXPECT_EQ(node.kind, tree.node_kind(node.index));
  expect_kind_counts_match(*listed);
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
