// What conditions taken as false leave known: past an `if` that was not entered,
// and once a `while` condition fails.
#include <gtest/gtest.h>

#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "scans_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using narrowing::NegatedFact;

// "name:truthy|nonnil" per fact.
std::vector<std::string> fact_texts(const ScannedCondition& s, const std::vector<NegatedFact>& facts) {
  std::vector<std::string> out;
  for (const NegatedFact& f : facts) out.push_back(s.name(f.symbol) + (f.truthy ? ":truthy" : ":nonnil"));
  return out;
}

TEST(NegatedFacts, FactsOfAFalseCondition) {
  using V = std::vector<std::string>;
  const std::pair<std::string_view, V> cases[] = {
      {"not x", V{"x:truthy"}},
      {"x == nil", V{"x:nonnil"}},
      {"x == nil or not y", V{"x:nonnil", "y:truthy"}},
      // The stronger fact wins for a name tested twice.
      {"x == nil or not x", V{"x:truthy"}},
      {"x", V{}},
      {"x and y", V{}},
      {"x ~= nil", V{}},
  };
  for (const auto& [condition, expected] : cases) {
    SCOPED_TRACE(condition);
    ScannedCondition s = scan("local x, y\nwhile " + std::string(condition) + " do end\n");
    EXPECT_EQ(fact_texts(s, narrowing::negated_condition_facts(s.built.ctx, s.condition(), s.scope)), expected);
    EXPECT_EQ(fact_texts(s, narrowing::while_exit_facts(s.built.ctx, s.condition(), s.scope)), expected);
  }
}

TEST(NegatedFacts, ABlockKeepsTheFactsOfNamesItAssignsOrLeaves) {
  using V = std::vector<std::string>;
  const std::pair<std::string_view, V> cases[] = {
      {"x = 1 y = 2", V{"x:truthy", "y:nonnil"}},
      {"x = 1", V{"x:truthy"}},
      {"return", V{"x:truthy", "y:nonnil"}},
      {"if x then x = 1 end", V{}},
      {"print(x)", V{}},
  };
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    ScannedCondition s = scan("local x, y\nif not x or y == nil then " + std::string(body) + " end\n");
    const syntax::SyntaxNode block = *s.first_node(syntax::SyntaxKind::IfBranch).block();
    std::vector<NegatedFact> facts = narrowing::negated_condition_facts(s.built.ctx, s.condition(), s.scope);
    EXPECT_EQ(fact_texts(s, narrowing::facts_kept_by_block(s.built.ctx, std::move(facts), block)), expected);
  }
}

// The source expression of the symbol's newest version.
const Expr& newest_source(const NarrowBuilt& b, std::string_view name) {
  const SymbolIndex x = *b.symbol(name, ScopeIndex(0));
  const auto& versions = b.ctx.symbol(x).versions;
  if (!versions.back().source) throw std::logic_error("no source");
  return b.ctx.expr(*versions.back().source);
}

TEST(NegatedFacts, TheStatementWalkAppliesThem) {
  // After the loop x is known non-nil.
  const NarrowBuilt loop = build_narrowed("local x = f()\nwhile x == nil do x = f() end\nlocal z = x\n");
  EXPECT_NE(newest_source(loop, "x").as<Expr::NonNilView>(), nullptr);

  // Past `if not x then x = 1 end` the value from before is seen truthy.
  const NarrowBuilt branch = build_narrowed("local x = f()\nif not x then x = 1 end\n");
  const auto* merge = newest_source(branch, "x").as<Expr::BranchMerge>();
  ASSERT_NE(merge, nullptr);
  ASSERT_EQ(merge->sources.size(), 2u);
  EXPECT_NE(branch.ctx.expr(merge->sources[1]).as<Expr::TruthyView>(), nullptr);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
