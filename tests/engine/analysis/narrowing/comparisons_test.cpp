// The syntactic pieces of comparison facts: `or`-chain flattening, ordered comparisons
// seen from the name, and the operands of a literal equality.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/narrowing/condition_walks.hpp"
#include "fact_view.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using syntax::AstExpr;
using syntax::Operator;

// The expression `text` of `local v = <text>`, with its operands.
struct Parsed {
  // The tree inside this build is the one `expr` was looked up in, so the two travel together, and
  // a test can go on to use the context and scopes.
  NarrowBuilt b;
  AstExpr expr;
  std::vector<AstExpr> operands() const { return expr.node().child_expressions(); }
};

// The expression is found again by its source text, so `text` must be spelled just as the tree
// would give it back. The first generated line declares x, y and n, which makes those names locals
// in the parsed chunk.
Parsed parse_expr(const std::string& text) {
  NarrowBuilt b = build_narrowed("local x, y, n = f()\nlocal v = " + text + "\n");
  const std::optional<AstExpr> e = expression(*b.tree, text);
  if (!e) ADD_FAILURE() << "no expression " << text;
  return Parsed{std::move(b), *e};
}

// Flattening splits only at the `or`s of the outer chain. `x or y or n` gives three parts, while
// `(x or y) or n` gives two, because a parenthesised operand stays whole, as does an `and`. An
// expression without an outer `or` comes back as a list of one.
TEST(Comparisons, FlattenOrChain) {
  struct Case {
    const char* text;
    std::vector<std::string> disjuncts;
  };
  const Case cases[] = {
      {"x or y", {"x", "y"}},
      {"x or y or n", {"x", "y", "n"}},
      {"x == 1 or y == 2 or n", {"x == 1", "y == 2", "n"}},
      {"(x or y) or n", {"(x or y)", "n"}},
      {"x and y or n", {"x and y", "n"}},
      {"x and y", {"x and y"}},
      {"x", {"x"}},
  };
  for (const Case& k : cases) {
    const Parsed p = parse_expr(k.text);
    EXPECT_EQ(expr_texts(narrowing::flatten_or_chain(p.expr)), k.disjuncts) << k.text;
  }
}

TEST(Comparisons, FlattenALongChainKeepsOrder) {
  constexpr int kOperands = 5000;
  std::string chain = "x";
  // Odd steps add y and even steps add x. The last step is 4999, which is odd, so the chain ends
  // in y; that is what the check on `back()` relies on.
  for (int i = 1; i < kOperands; ++i) chain += i % 2 ? " or y" : " or x";
  const Parsed p = parse_expr(chain);
  const std::vector<AstExpr> disjuncts = narrowing::flatten_or_chain(p.expr);
  // A wrong size has to stop the test here, since the lines below index into the list.
  ASSERT_EQ(disjuncts.size(), static_cast<std::size_t>(kOperands));
  EXPECT_EQ(disjuncts.front().node().text(), "x");
  EXPECT_EQ(disjuncts[1].node().text(), "y");
  EXPECT_EQ(disjuncts.back().node().text(), "y");
}

// With the name on the right, the direction turns round but strictness stays: `-1 < n` reads as `n
// > -1`, and `-1 <= n` as `n >= -1`. The number is passed and kept as text.
TEST(Comparisons, OrderedComparisonsReadFromTheName) {
  struct Case {
    Operator op;
    Operator seen_from_name_when_mirrored;
  };
  const Case cases[] = {
      {Operator::Less, Operator::Greater},
      {Operator::Greater, Operator::Less},
      {Operator::LessEqual, Operator::GreaterEqual},
      {Operator::GreaterEqual, Operator::LessEqual},
  };
  const Parsed p = parse_expr("n");
  for (const Case& k : cases) {
    EXPECT_EQ(narrowing::ordered_comparison_of(p.expr, k.op, "10"),
              (narrowing::OrderedComparison{"n", k.op, "10"}));
    EXPECT_EQ(narrowing::ordered_comparison_mirrored(p.expr, k.op, "-1"),
              (narrowing::OrderedComparison{"n", k.seen_from_name_when_mirrored, "-1"}));
  }
}

// The literal may stand on either side, and the other side must be a name or a field path. Two
// literals, two names or a call with a literal give no pair.
TEST(Comparisons, LiteralEqualityOperands) {
  struct Case {
    const char* text;
    std::optional<std::string> subject;
    std::optional<ValueType> literal;
  };
  const Case cases[] = {
      {"x == true", "x", ValueType::boolean_literal(true)},
      {"false ~= x", "x", ValueType::boolean_literal(false)},
      {"x.a == false", "x.a", ValueType::boolean_literal(false)},
      {"x == nil", std::nullopt, std::nullopt},
      {"x == 5", std::nullopt, std::nullopt},
      {"x == ''", std::nullopt, std::nullopt},
      {"x == y", std::nullopt, std::nullopt},
      {"true == false", std::nullopt, std::nullopt},
      {"f() == true", std::nullopt, std::nullopt},
  };
  for (const Case& k : cases) {
    const Parsed p = parse_expr(k.text);
    const std::vector<AstExpr> operands = p.operands();
    ASSERT_EQ(operands.size(), 2u) << k.text;
    // Only the operands are handed over, so `==` and `~=` look alike here and the caller has to
    // keep track of which one it was.
    const auto found = narrowing::literal_equality_operands(operands[0], operands[1]);
    ASSERT_EQ(found.has_value(), k.subject.has_value()) << k.text;
    // Rows that expect no pair are finished once both sides agree that there is none.
    if (!found) continue;
    EXPECT_EQ(found->first.node().text(), *k.subject) << k.text;
    EXPECT_EQ(found->second, *k.literal) << k.text;
  }
}

TEST(Comparisons, OrChainWithoutEqualityFactsRecordsNothing) {
  Parsed p = parse_expr("x or y");
  const ScopeIndex root = p.b.scope_at("local");
  // A newly opened scope starts without facts, so an entry found for it below could come only from
  // the union call.
  const ScopeIndex branch = p.b.ctx.open_scope(root, false);
  const std::vector<AstExpr> disjuncts = narrowing::flatten_or_chain(p.expr);
  narrowing::fact_or_chain_union(p.b.ctx, disjuncts, root, branch);
  EXPECT_FALSE(p.b.ctx.facts.narrowed_types.contains(branch));
  EXPECT_FALSE(p.b.ctx.facts.non_nil.contains(branch));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
