// Builder mechanics and tree queries: ranges, adoption, misuse, lookups and walks.
#include "syntax/tree_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/invariant.hpp"
#include "syntax/parser.hpp"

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

// Edge tokens past the walk's inline depth: empty nodes on both edges at every level make
// the search back out of deep dead ends before it finds `a` and `b`.
TEST(TreeBuilder, EdgeTokensOfDeepTreesWithEmptyEdges) {
  for (const int depth : {1, 31, 32, 33, 80}) {
    TreeBuilder b("a b");
    b.start_node(K::Block);
    for (int i = 0; i < depth; ++i) {
      b.start_node(K::ExpressionList);
      for (int j = 0; j <= i % 3; ++j) {
        b.start_node(K::NameRef);
        b.finish_node();
      }
    }
    b.push_token(K::Name, 0, 1);
    b.push_token(K::Whitespace, 1, 2);
    b.push_token(K::Name, 2, 3);
    for (int i = 0; i < depth; ++i) {
      b.start_node(K::NameRef);
      b.finish_node();
      b.finish_node();
    }
    b.start_node(K::ExpressionList);
    for (int i = 0; i < depth; ++i) b.start_node(K::NameRef);
    for (int i = 0; i < depth; ++i) b.finish_node();
    b.finish_node();
    b.finish_node();
    SyntaxTree t = std::move(b).finish();
    const SyntaxNode root = t.root();
    ASSERT_TRUE(root.first_token().has_value()) << depth;
    EXPECT_EQ(root.first_token()->text(), "a") << depth;
    ASSERT_TRUE(root.last_token().has_value()) << depth;
    EXPECT_EQ(root.last_token()->text(), "b") << depth;
    const SyntaxNode hollow = root.child(root.child_count() - 1).as_node();
    EXPECT_FALSE(hollow.first_token().has_value()) << depth;
    EXPECT_FALSE(hollow.last_token().has_value()) << depth;
  }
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
    if (c.kind != TokenAtOffset::Kind::None) {
      EXPECT_EQ(r.left.index(), c.left);
    }
    if (c.kind == TokenAtOffset::Kind::Between) {
      EXPECT_EQ(r.right.index(), c.right);
    }
  }
  TreeBuilder e("");
  e.start_node(K::Block);
  e.finish_node();
  EXPECT_TRUE(std::move(e).finish().token_at_offset(0).is_none());
}

// Token ends are implied by the next token's start, so the builder and the record
// constructor refuse tokens that leave a gap or overlap.
TEST(TreeBuilder, TokensMustBeContiguous) {
  struct Case {
    const char* name;
    TextSize start, end;
  };
  const Case cases[] = {{"gap", 2, 3}, {"overlap", 0, 2}, {"reversed", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TreeBuilder b("a b");
    b.start_node(K::Block);
    b.push_token(K::Name, 0, 1);
    EXPECT_THROW(b.push_token(K::Name, c.start, c.end), platform::InvariantError);
  }
  // The first token may start past 0; the text before it belongs to no token.
  TreeBuilder late("  x");
  late.start_node(K::Block);
  late.push_token(K::Name, 2, 3);
  late.finish_node();
  SyntaxTree t = std::move(late).finish();
  EXPECT_TRUE(t.token_at_offset(1).is_none());
  EXPECT_EQ(t.token_at_offset(2).left.text(), "x");

  const std::vector<NodeData> nodes{{0, 3, 0, 0, 2, K::Block, false}};
  const std::vector<TokenData> gap{{0, 1, 0, K::Name}, {2, 3, 0, K::Name}};
  const std::vector<ChildEntry> children{{0, ChildEntry::kToken}, {1, ChildEntry::kToken}};
  EXPECT_THROW(SyntaxTree("a b", nodes, gap, children, {}), platform::InvariantError);
}

TEST(SyntaxTreeQueries, RecordsReadBackAsBuilt) {
  // "f(x)": Block > FunctionCall > (NameRef > f) ArgumentList > ( x ).
  TreeBuilder b("f(x)");
  b.start_node(K::Block);
  b.start_node(K::NameRef);
  b.push_token(K::Name, 0, 1);
  b.finish_node();
  b.start_node_at(0, K::FunctionCall);
  b.start_node(K::ArgumentList);
  b.push_token(K::LeftBracket, 1, 2);
  b.push_token(K::Name, 2, 3);
  b.push_token(K::RightBracket, 3, 4);
  b.finish_node();
  b.finish_node();
  b.finish_node();
  SyntaxTree t = std::move(b).finish();
  ASSERT_EQ(t.nodes().size(), 4u);
  ASSERT_EQ(t.tokens().size(), 4u);
  const NodeData root = t.nodes()[0];
  EXPECT_FALSE(root.has_parent);
  EXPECT_EQ(root.parent, 0u);
  const NodeData call = t.node_data(2);
  EXPECT_EQ(call.kind, K::FunctionCall);
  EXPECT_TRUE(call.has_parent);
  EXPECT_EQ(call.parent, 0u);
  EXPECT_EQ(t.nodes()[1].parent, 2u);  // adopted by the call
  EXPECT_EQ((std::pair{call.start, call.end}), (std::pair{0u, 4u}));
  const TokenData x = t.tokens()[2];
  EXPECT_EQ((std::pair{x.start, x.end}), (std::pair{2u, 3u}));
  EXPECT_EQ(x.parent, 3u);
  EXPECT_EQ(t.tokens()[3].end, 4u);
  // The views iterate and search like arrays.
  std::vector<K> kinds;
  for (const TokenData& tok : t.tokens()) kinds.push_back(tok.kind);
  EXPECT_EQ(kinds, (std::vector<K>{K::Name, K::LeftBracket, K::Name, K::RightBracket}));
  const auto tokens = t.tokens();
  auto it = std::upper_bound(tokens.begin(), tokens.end(), TextSize{2},
                             [](TextSize o, const TokenData& d) { return o < d.start; });
  EXPECT_EQ(it - tokens.begin(), 3);
  EXPECT_THROW(t.node_data(4), platform::InvariantError);
  EXPECT_THROW(t.token_data(4), platform::InvariantError);
}

TEST(SyntaxTreeQueries, ReadsPastTheArraysStopNamingTheArray) {
  // One node over two tokens: a node index checked against the token count would pass.
  TreeBuilder b("ab");
  b.start_node(K::Block);
  b.push_token(K::Name, 0, 1);
  b.push_token(K::Name, 1, 2);
  b.finish_node();
  SyntaxTree t = std::move(b).finish();
  ASSERT_EQ(t.nodes().size(), 1u);
  ASSERT_EQ(t.tokens().size(), 2u);
  EXPECT_EQ(SyntaxToken(&t, 1).text(), "b");
  const SyntaxNode node(&t, 1);
  const SyntaxToken token(&t, 2);
  const std::string node_stop = "syntax node: index 1 out of range (size 1)";
  const std::string token_stop = "syntax token: index 2 out of range (size 2)";
  const struct {
    const char* read;
    std::function<void()> run;
    const std::string& message;
  } cases[] = {
      {"node_record", [&] { (void)t.node_record(1); }, node_stop},
      {"node_kind", [&] { (void)t.node_kind(1); }, node_stop},
      {"node_data", [&] { (void)t.node_data(1); }, node_stop},
      {"kind", [&] { (void)node.kind(); }, node_stop},
      {"children", [&] { (void)node.children(); }, node_stop},
      {"text", [&] { (void)node.text(); }, node_stop},
      {"parent", [&] { (void)node.parent(); }, node_stop},
      {"token_kind", [&] { (void)t.token_kind(2); }, token_stop},
      {"token_data", [&] { (void)t.token_data(2); }, token_stop},
      {"token text", [&] { (void)token.text(); }, token_stop},
      {"token range", [&] { (void)token.text_range(); }, token_stop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    try {
      c.run();
      ADD_FAILURE() << "no stop";
    } catch (const platform::InvariantError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

// The checked reads compare with lengths kept beside the arrays: a move takes them
// along, and the tree left behind stops every read instead of reading freed arrays.
TEST(SyntaxTreeQueries, MovedTreesKeepTheirChecks) {
  SyntaxTree from = parser::parse("x = 1");
  const std::size_t nodes = from.nodes().size();
  SyntaxTree to = std::move(from);
  EXPECT_EQ(to.root().children().size(), to.node_record(0).children_len);
  EXPECT_EQ(to.node_kind(static_cast<std::uint32_t>(nodes - 1)), to.nodes()[nodes - 1].kind);
  EXPECT_THROW(to.node_kind(static_cast<std::uint32_t>(nodes)), platform::InvariantError);
  EXPECT_THROW((void)from.node_kind(0), platform::InvariantError);  // NOLINT(bugprone-use-after-move)
  EXPECT_THROW((void)from.token_kind(0), platform::InvariantError);
  SyntaxTree again = parser::parse("y");
  again = std::move(to);
  EXPECT_EQ(again.nodes().size(), nodes);
  EXPECT_NO_THROW((void)again.node_kind(static_cast<std::uint32_t>(nodes - 1)));
  EXPECT_THROW((void)to.root().children(), platform::InvariantError);  // NOLINT(bugprone-use-after-move)
}

TEST(ChildEntry, TagAndIndexShareFourBytes) {
  static_assert(sizeof(ChildEntry) == 4);
  for (std::uint32_t index : {0u, 1u, 0x12345678u, ChildEntry::kMaxIndex}) {
    SCOPED_TRACE(index);
    const ChildEntry node(index, ChildEntry::kNode);
    const ChildEntry token(index, ChildEntry::kToken);
    EXPECT_EQ(node.index(), index);
    EXPECT_EQ(token.index(), index);
    EXPECT_FALSE(node.is_token());
    EXPECT_TRUE(token.is_token());
    EXPECT_EQ(token.tag(), ChildEntry::kToken);
    EXPECT_NE(node, token);
  }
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
