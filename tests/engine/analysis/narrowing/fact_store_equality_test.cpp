// Equality records: a plain name equal to another variable in a branch.
#include <gtest/gtest.h>

#include "engine/analysis/narrowing/fact_store.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

namespace nw = narrowing;
using syntax::AstExpr;
using syntax::SyntaxKind;

// The operands of the first binary expression at `marker`.
std::pair<AstExpr, AstExpr> operands_at(const NarrowBuilt& b, std::string_view marker) {
  // A binary expression starts where its left operand starts, so a marker has to begin with the
  // left operand's text: `t.k == x` is found at the offset of `t`.
  const TextSize at = b.offset_of(marker);
  for (const syntax::SyntaxNode node : b.tree->root().descendant_nodes()) {
    if (node.kind() != SyntaxKind::BinaryExpression || node.text_range()->start != at) continue;
    const std::vector<AstExpr> children = node.child_expressions();
    return {children.at(0), children.at(1)};
  }
  // ADD_FAILURE only records the failure and lets control go on; with no pair of operands to
  // return, the abort has to end the run.
  ADD_FAILURE() << "no binary expression at " << marker;
  std::abort();
}

TEST(EqualityRecords, OneSideAPlainNameTheOtherAVariable) {
  // The `if` block is there only for its scope: names are resolved in scope 0 while the record
  // goes into the branch, so the two scopes cannot be mixed up unnoticed.
  constexpr std::string_view source = R"(local x, y = 1, 2
local t = {}
local r1 = x == y
local r2 = x == 1
local r3 = t.k == x
local r4 = t.k == t.j
local r5 = f() == x
local r6 = x == t.k.m
local r7 = nowhere == y
local r8 = (x) == y
if c then
  local inside = 1
end
)";
  struct Case {
    const char* marker;
    // The symbol's name and the path of the other side's lowered value; none: no record.
    std::optional<std::string> symbol;
  };
  // With names on both sides the left one gets the record, as in `x == y`. A literal, a call or a
  // parenthesised name yields none, but an unresolved name such as `nowhere` still serves as the
  // other side.
  const Case cases[] = {
      {"x == y", "x"},   {"x == 1", std::nullopt}, {"t.k == x", "x"},          {"t.k == t.j", std::nullopt},
      {"f() == x", std::nullopt}, {"x == t.k.m", "x"}, {"nowhere == y", "y"}, {"(x) == y", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    NarrowBuilt b = build_narrowed(source);
    const ScopeIndex branch = b.scope_at("inside");
    const auto [left, right] = operands_at(b, c.marker);
    // Expression ids are positions in this list, so the count taken here separates what the build
    // made from what the call adds. For a rejected comparison it must not move: nothing may be
    // lowered before the operands are accepted.
    const std::size_t exprs = b.ctx.exprs.size();
    nw::fact_equal_expressions(b.ctx, left, right, ScopeIndex(0), branch);
    const auto& records = b.ctx.narrowing_state.equality_records;
    if (!c.symbol) {
      EXPECT_TRUE(records.empty());
      EXPECT_EQ(b.ctx.exprs.size(), exprs);
      continue;
    }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].symbol, *b.symbol(*c.symbol, ScopeIndex(0)));
    EXPECT_EQ(records[0].scope, branch);
    // The other side is lowered anew, after everything the build made.
    EXPECT_GE(records[0].expr.value(), exprs);
  }
}

TEST(EqualityRecords, PlainNameOperands) {
  NarrowBuilt b = build_narrowed("local x = 1\nlocal r = x == t.k\nlocal s = t.k == nowhere\n");
  const auto [x, path] = operands_at(b, "x == t.k");
  // The result is compared with the scope lookup itself, so an operand that is a bare name must
  // give exactly the symbol that name resolves to.
  EXPECT_EQ(nw::var_operand_symbol(b.ctx, x, ScopeIndex(0)), b.symbol("x", ScopeIndex(0)));
  EXPECT_FALSE(nw::var_operand_symbol(b.ctx, path, ScopeIndex(0)));
  const auto [other, unresolved] = operands_at(b, "t.k == nowhere");
  // Being a bare name is not enough: one that resolves to no symbol gives an empty answer, just
  // like a field path.
  EXPECT_FALSE(nw::var_operand_symbol(b.ctx, unresolved, ScopeIndex(0)));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
