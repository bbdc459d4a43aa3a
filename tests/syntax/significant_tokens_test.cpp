// First and last significant tokens and token spans of nodes that keep trivia inside them.
#include "syntax/significant_tokens.hpp"

#include <gtest/gtest.h>

#include "syntax/ast.hpp"
#include "syntax/parser.hpp"

namespace orvane::syntax {
namespace {

std::string_view text_of(const std::optional<SyntaxToken>& t) { return t ? t->text() : "-"; }

TEST(SignificantTokens, NodesWithTriviaInside) {
  // The first statement keeps the cast comment, the next line's comment and both line breaks.
  const SyntaxTree t = parser::parse("local x = f() --[[@as number]]\n-- note\nlocal y = 2\nfor i = 1, 2 do end\n");
  SyntaxNode first = t.root().statements().at(0).node();
  EXPECT_EQ(text_of(first_significant_token(first)), "local");
  EXPECT_EQ(text_of(last_significant_token(first)), ")");
  auto span = subtree_token_span(first);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->first, first.first_token()->index());
  EXPECT_EQ(span->last, first.last_token()->index());
  EXPECT_EQ(SyntaxToken(&t, span->last).kind(), SyntaxKind::Newline);

  // The value list starts with white space; its significant tokens are the call's.
  SyntaxNode values = *first.child_node_of_kind(SyntaxKind::ExpressionList);
  EXPECT_EQ(SyntaxToken(&t, subtree_token_span(values)->first).kind(), SyntaxKind::Whitespace);
  EXPECT_EQ(text_of(first_significant_token(values)), "f");
  EXPECT_EQ(text_of(last_significant_token(values)), ")");

  // An empty loop body has trivia only: no significant token, but a span.
  SyntaxNode loop = t.root().statements().at(2).node();
  SyntaxNode body = *loop.block();
  EXPECT_FALSE(first_significant_token(body));
  EXPECT_FALSE(last_significant_token(body));
  EXPECT_EQ(subtree_token_span(body).has_value(), body.first_token().has_value());
  EXPECT_EQ(text_of(last_significant_token(loop)), "end");
}

TEST(SignificantTokens, FirstTokenAloneMatchesTheSpan) {
  // Every node, including empty ones a broken source leaves, answers the span's first token.
  for (const char* source : {"local x = f() --[[@as number]]\n-- note\nlocal y = 2\nfor i = 1, 2 do end\n",
                             "local t = { a = 1, [b] = function() end, }\nif x then else end\n",
                             "local = \nfunction (\n x.y:z(", "", "-- only a comment\n"}) {
    SCOPED_TRACE(source);
    const SyntaxTree t = parser::parse(source);
    for (SyntaxNode n : t.root().descendant_nodes()) {
      const std::optional<TokenSpan> span = subtree_token_span(n);
      const std::optional<std::uint32_t> first = subtree_first_token(n);
      ASSERT_EQ(first.has_value(), span.has_value()) << "node " << n.index();
      if (span) {
        EXPECT_EQ(*first, span->first) << "node " << n.index();
      }
    }
  }
}

// A name reference is its Name token alone, with trivia or broken code around it: readers
// take the node's text for the name's.
TEST(SignificantTokens, NameReferenceHoldsItsNameTokenAlone) {
  const std::string_view sources[] = {
      "x = _G --[[c]] .print\n",
      "f( a --c\n, b\n)\n",
      "return (_G)[ k ], -- tail\n y",
      "local t = { a = b, [c] = d } x = a.b:c(",
      "if a then b = c elseif",
  };
  for (std::string_view source : sources) {
    const SyntaxTree t = parser::parse(source);
    std::size_t names = 0;
    for (SyntaxNode node : t.root().descendant_nodes()) {
      if (node.kind() != SyntaxKind::NameRef) continue;
      ++names;
      ASSERT_EQ(node.child_count(), 1u) << source;
      const SyntaxElement only = node.child(0);
      ASSERT_TRUE(only.is_token()) << source;
      EXPECT_EQ(only.kind(), SyntaxKind::Name) << source;
      EXPECT_EQ(node.text(), only.as_token().text()) << source;
    }
    EXPECT_GT(names, 0u) << source;
  }
}

}  // namespace
}  // namespace orvane::syntax
