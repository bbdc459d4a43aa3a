// Builder mechanics and tree queries: ranges, adoption, misuse, lookups and walks.
#include "syntax/tree_builder.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/invariant.hpp"

namespace orvane::syntax {
namespace {

using K = SyntaxKind;

TEST(TreeBuilder, RangesIgnoreTriviaAndEmptyNodes) {
  // "-- c\nx y": a root with a comment, an empty node and a node holding `x`.
  TreeBuilder b("-- c\nx y");
  b.start_node(K::Block);
  b.push_token(K::Comment, 0, 4);
  b.push_token(K::Newline, 4, 5);
  b.start_node(K::ExpressionList);
  b.finish_node();
  b.start_node(K::NameRef);
  b.push_token(K::Name, 5, 6);
  b.push_token(K::Whitespace, 6, 7);
  b.finish_node();
  b.push_token(K::Name, 7, 8);
  b.finish_node();
  SyntaxTree t = std::move(b).finish();
  SyntaxNode root = t.root();
  EXPECT_EQ(root.text_range(), (TextRange{5, 8}));
  EXPECT_EQ(root.text(), "x y");
  SyntaxNode empty = root.child(2).as_node();
  EXPECT_EQ(empty.kind(), K::ExpressionList);
  EXPECT_FALSE(empty.text_range().has_value());
  EXPECT_EQ(empty.text(), "");
  EXPECT_EQ(root.child(3).as_node().text_range(), (TextRange{5, 6}));
  // first_token includes trivia; last_token is the trailing name.
  EXPECT_EQ(root.first_token()->kind(), K::Comment);
  EXPECT_EQ(root.last_token()->text(), "y");
  EXPECT_FALSE(empty.first_token().has_value());
}

TEST(TreeBuilder, StartNodeAtAdoptsAndReparents) {
  TreeBuilder b("a+b");
  b.start_node(K::Block);
  const std::uint32_t cp = b.checkpoint();
  b.start_node(K::NameRef);
  b.push_token(K::Name, 0, 1);
  b.finish_node();
  b.start_node_at(cp, K::BinaryExpression);
  b.push_token(K::Plus, 1, 2);
  b.start_node(K::NameRef);
  b.push_token(K::Name, 2, 3);
  b.finish_node();
  b.finish_node();
  // A checkpoint at the current count opens an empty node that stands last.
  b.start_node_at(b.checkpoint(), K::ExpressionList);
  b.finish_node();
  b.finish_node();
  SyntaxTree t = std::move(b).finish();
  SyntaxNode root = t.root();
  ASSERT_EQ(root.child_count(), 2u);
  SyntaxNode bin = root.child(0).as_node();
  EXPECT_EQ(bin.kind(), K::BinaryExpression);
  EXPECT_EQ(bin.index(), 2u);  // numbered when opened, after the operand it adopts
  EXPECT_EQ(bin.text_range(), (TextRange{0, 3}));
  SyntaxNode left = bin.child(0).as_node();
  EXPECT_EQ(left.parent(), bin);
  EXPECT_EQ(root.child(1).kind(), K::ExpressionList);
  EXPECT_FALSE(root.parent().has_value());
}

TEST(TreeBuilder, MisuseStops) {
  {
    TreeBuilder b("");
    EXPECT_THROW(b.finish_node(), platform::InvariantError);
  }
  {
    TreeBuilder b("");
    EXPECT_THROW(b.start_node_at(0, K::Block), platform::InvariantError);
  }
  {
    TreeBuilder b("");
    b.start_node(K::Block);
    EXPECT_THROW(b.start_node_at(1, K::Block), platform::InvariantError);
  }
}

TEST(TreeBuilder, TokenWithoutOpenNode) {
  TreeBuilder b("x");
  b.push_token(K::Name, 0, 1);
  b.start_node(K::Block);
  b.finish_node();
  SyntaxTree t = std::move(b).finish();
  EXPECT_EQ(t.tokens()[0].parent, 0u);
  EXPECT_EQ(t.root().child_count(), 0u);
}

TEST(SyntaxTreeQueries, TokenAtOffset) {
  // Tokens: "ab" 0..2, " " 2..3, "c" 3..4.
  TreeBuilder b("ab c");
  b.start_node(K::Block);
  b.push_token(K::Name, 0, 2);
  b.push_token(K::Whitespace, 2, 3);
  b.push_token(K::Name, 3, 4);
  b.finish_node();
  SyntaxTree t = std::move(b).finish();
  struct Case {
    TextSize offset;
    TokenAtOffset::Kind kind;
    std::uint32_t left, right;
  };
  const Case cases[] = {
      {0, TokenAtOffset::Kind::Single, 0, 0},  {1, TokenAtOffset::Kind::Single, 0, 0},
      {2, TokenAtOffset::Kind::Single, 1, 0},  {3, TokenAtOffset::Kind::Single, 2, 0},
      {4, TokenAtOffset::Kind::None, 0, 0},    {99, TokenAtOffset::Kind::None, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    TokenAtOffset r = t.token_at_offset(c.offset);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind != TokenAtOffset::Kind::None) EXPECT_EQ(r.left.index(), c.left);
    if (c.kind == TokenAtOffset::Kind::Between) EXPECT_EQ(r.right.index(), c.right);
  }
  // Between two tokens only where they leave a gap (hand-built trees).
  TreeBuilder g("a b");
  g.start_node(K::Block);
  g.push_token(K::Name, 0, 1);
  g.push_token(K::Name, 2, 3);
  g.finish_node();
  SyntaxTree gap = std::move(g).finish();
  TokenAtOffset between = gap.token_at_offset(1);
  EXPECT_EQ(between.kind, TokenAtOffset::Kind::Between);
  EXPECT_EQ(between.right.index(), 1u);
  TreeBuilder e("");
  e.start_node(K::Block);
  e.finish_node();
  EXPECT_TRUE(std::move(e).finish().token_at_offset(0).is_none());
}

TEST(SyntaxTreeQueries, DescendantsInPreOrder) {
  TreeBuilder b("f(x)");
  b.start_node(K::Block);
  b.start_node(K::FunctionCall);
  b.start_node(K::NameRef);
  b.push_token(K::Name, 0, 1);
  b.finish_node();
  b.start_node(K::ArgumentList);
  b.push_token(K::LeftBracket, 1, 2);
  b.push_token(K::Name, 2, 3);
  b.push_token(K::RightBracket, 3, 4);
  b.finish_node();
  b.finish_node();
  b.finish_node();
  SyntaxTree t = std::move(b).finish();
  std::vector<K> kinds;
  for (SyntaxElement e : t.root().descendants()) kinds.push_back(e.kind());
  EXPECT_EQ(kinds, (std::vector<K>{K::Block, K::FunctionCall, K::NameRef, K::Name, K::ArgumentList,
                                   K::LeftBracket, K::Name, K::RightBracket}));
  std::vector<K> nodes;
  for (SyntaxNode n : t.root().descendant_nodes()) nodes.push_back(n.kind());
  EXPECT_EQ(nodes, (std::vector<K>{K::Block, K::FunctionCall, K::NameRef, K::ArgumentList}));
  // A leaf node yields itself and its tokens; only itself among nodes.
  SyntaxNode leaf = t.root().child(0).as_node().child(0).as_node();
  int all = 0, only_nodes = 0;
  for (SyntaxElement e : leaf.descendants()) (void)e, ++all;
  for (SyntaxNode n : leaf.descendant_nodes()) (void)n, ++only_nodes;
  EXPECT_EQ(all, 2);
  EXPECT_EQ(only_nodes, 1);
}

}  // namespace
}  // namespace orvane::syntax
