// The call expression a syntax node is, and a method call's string-literal receiver.
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/queries/support/query_snippet.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using syntax::SyntaxKind;

// The first node of the kind at or above the token at the offset.
syntax::SyntaxNode enclosing(const testing::QuerySnippet& s, SyntaxKind kind) {
  std::optional<syntax::SyntaxNode> node = s.tree->token_at_offset(s.offset).left.parent();
  while (node && node->kind() != kind) node = node->parent();
  EXPECT_TRUE(node) << "no enclosing node of the kind";
  return node ? *node : syntax::SyntaxNode(s.tree.get(), 0);
}

TEST(StringLiteralType, MethodCallReceivers) {
  struct Case {
    const char* lua;
    bool string;
  };
  const Case cases[] = {
      {"local u = ('x'):up<|>per()", true},
      {"local u = (('x')):up<|>per()", true},
      {"local s = 'x'\nlocal u = s:up<|>per()", false},
      {"local u = ({}):up<|>per()", false},
  };
  for (const Case& c : cases) {
    const testing::QuerySnippet s = testing::analyze_snippet(c.lua);
    const std::optional<core::ValueType> type = string_literal_type(enclosing(s, SyntaxKind::MethodCall));
    EXPECT_EQ(type.has_value(), c.string) << c.lua;
    if (type) EXPECT_TRUE(type->is(core::TypeKind::String) && !type->is_string_literal()) << c.lua;
  }
}

TEST(CallExprOfNode, TheCallWithTheNodesRange) {
  const testing::QuerySnippet s = testing::analyze_snippet("local function f(a) return a end\nf(f<|>(1))");
  const syntax::SyntaxNode inner = enclosing(s, SyntaxKind::FunctionCall);
  const std::optional<ExprId> id = call_expr_of_node(s.file, inner);
  ASSERT_TRUE(id);
  const auto* call = s.file.expr(*id).as<Expr::Call>();
  ASSERT_TRUE(call);
  EXPECT_EQ(call->range.start, inner.text_range()->start);
  EXPECT_EQ(call->range.end, inner.text_range()->end);
  // The outer call is another expression; a node that is no call has none.
  const syntax::SyntaxNode outer = *inner.parent()->parent();
  ASSERT_EQ(outer.kind(), SyntaxKind::FunctionCall);
  EXPECT_NE(call_expr_of_node(s.file, outer), id);
  EXPECT_TRUE(call_expr_of_node(s.file, outer));
  EXPECT_FALSE(call_expr_of_node(s.file, enclosing(s, SyntaxKind::Block)));
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
