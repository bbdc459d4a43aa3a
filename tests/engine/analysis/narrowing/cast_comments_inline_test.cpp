// Inline `--[[@as T]]` comments stand a constant of the cast type in for an
// expression's value; the expression is lowered either way.
#include <gtest/gtest.h>

#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// The value of `local y = ...` in the snippet, lowered again through the cast step.
ir::LoweredExpr lower_value(NarrowBuilt& b) {
  const auto at = static_cast<TextSize>(b.source.find("x", b.source.find("local y")));
  for (const syntax::SyntaxNode node : b.tree->root().descendant_nodes()) {
    if (node.kind() != syntax::SyntaxKind::NameRef || !node.text_range() || node.text_range()->start != at) continue;
    return narrowing::lower_expression_with_cast(b.ctx, *syntax::AstExpr::cast(node), ScopeIndex(0));
  }
  throw std::logic_error("no value");
}

TEST(InlineCasts, WhichCommentsCast) {
  const std::pair<std::string_view, bool> cases[] = {
      {"x --[[@as string]]", true},
      {"x --[[ @as string ]]", true},
      {"x --[[@asstring]]", true},
      {"x; --[[@as string]]", true},
      {"x -- @as string", false},
      {"x --[[@as]]", false},
      {"x\n--[[@as string]]", false},
      {"x", false},
  };
  for (const auto& [value, casts] : cases) {
    SCOPED_TRACE(value);
    NarrowBuilt b = build_narrowed("local x = 1\nlocal y = " + std::string(value) + "\n");
    const ir::LoweredExpr lowered = lower_value(b);
    EXPECT_EQ(lowered.cast_applied, casts);
    // The expression as written is lowered whether or not a cast applies.
    EXPECT_NE(b.ctx.expr(lowered.before_cast).as<Expr::SymbolRef>(), nullptr);
    if (!casts) {
      EXPECT_EQ(lowered.value, lowered.before_cast);
      continue;
    }
    EXPECT_NE(lowered.value, lowered.before_cast);
    const auto* constant = b.ctx.expr(lowered.value).as<Expr::Constant>();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->type, core::ValueType::string());
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
