// The nodes grouped by kind: each group is the pre-order listing's nodes of that kind in
// the listing's order, one grouping per pass, a fresh one outside a pass or for another tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/diagnostics/shared_node_order.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(SharedNodesByKind, EachGroupIsThePreorderListingFilteredByKind) {
  // Binary operators and accesses wrap nodes made before them, so index order is not
  // pre-order here: a grouping by index would fail.
  const syntax::SyntaxTree tree = syntax::parser::parse(
      "local t = { a = 1, [2] = { b = f(x) } }\n"
      "function t.m(self, ...) if self.a and not x then return t[1] + a.b.c end end\n"
      "while t.a < 3 do t.a, t[k] = t.a + 1, nil end\n");
  const auto listed = nodes_in_preorder(tree);
  const auto grouped = nodes_by_kind(tree);
  std::size_t total = 0;
  for (int k = 0; k < syntax::kSyntaxKindCount; ++k) {
    const auto kind = static_cast<syntax::SyntaxKind>(k);
    std::vector<std::uint32_t> expected;
    for (const OrderedNode& node : *listed)
      if (node.kind == kind) expected.push_back(node.index);
    const auto group = grouped->of(kind);
    EXPECT_EQ(std::vector<std::uint32_t>(group.begin(), group.end()), expected) << "kind " << k;
    total += group.size();
  }
  EXPECT_EQ(total, tree.nodes().size());

  // Several kinds come back merged into the listing's order; a kind without nodes adds none.
  const auto expect_merged = [&](std::initializer_list<syntax::SyntaxKind> kinds) {
    std::vector<std::uint32_t> expected;
    for (const OrderedNode& node : *listed)
      if (std::ranges::find(kinds, node.kind) != kinds.end()) expected.push_back(node.index);
    EXPECT_EQ(grouped->of_kinds(kinds), expected) << "first kind " << static_cast<int>(*kinds.begin());
  };
  expect_merged({syntax::SyntaxKind::DotAccess, syntax::SyntaxKind::BracketAccess, syntax::SyntaxKind::MethodCall});
  expect_merged({syntax::SyntaxKind::NameRef, syntax::SyntaxKind::BinaryExpression});
  expect_merged({syntax::SyntaxKind::RepeatUntilLoop, syntax::SyntaxKind::AssignStatement});
}

TEST(SharedNodesByKind, OneGroupingPerPassAndTree) {
  const syntax::SyntaxTree tree = syntax::parser::parse("local a = b.c\n");
  const syntax::SyntaxTree other = syntax::parser::parse("print(1)\n");
  EXPECT_NE(nodes_by_kind(tree), nodes_by_kind(tree));
  {
    const SharedNodesByKind pass(tree);
    EXPECT_EQ(nodes_by_kind(tree), nodes_by_kind(tree));
    EXPECT_NE(nodes_by_kind(other), nodes_by_kind(other));
    EXPECT_EQ(nodes_by_kind(other)->of(syntax::SyntaxKind::FunctionCall).size(), 1u);
  }
  EXPECT_NE(nodes_by_kind(tree), nodes_by_kind(tree));
}

TEST(SharedNodesByKind, EmptyTreeHasEmptyGroups) {
  const syntax::SyntaxTree tree = syntax::parser::parse("");
  EXPECT_TRUE(nodes_by_kind(tree)->of(syntax::SyntaxKind::NameRef).empty());
}

}  // namespace
}  // namespace orvane::engine::diagnostics
