// The facts a condition's true or false side gives the lowering, single and over
// `and` / `or` chains, for names and field paths, and their cells.
#include <gtest/gtest.h>

#include "call_targets_helpers.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/condition_cache.hpp"

namespace orvane::engine::analysis::narrowing {
namespace {

using testing::build_narrowed;
using testing::expr_after;
using testing::expr_at;
using testing::NarrowBuilt;

constexpr CondFactKind NonNil = CondFactKind::NonNil;
constexpr CondFactKind Truthy = CondFactKind::Truthy;

// Locals x, y, z and a table a, then the conditions, each as `probe(<condition>)`.
NarrowBuilt build_conditions(const std::string& conditions) {
  // `probe` serves as a marker: the tests find the condition by the text "probe(" and the scope by
  // "probe". `a` is a local, so paths such as `a.b` start from a known symbol.
  return build_narrowed("local x, y, z = f()\nlocal a = {}\n" + conditions);
}

// Facts as (name, kind) for readable comparisons.
using Named = std::vector<std::pair<std::string, CondFactKind>>;
// Symbol indexes are turned into names so that rows can be written by hand. The order of the facts
// is kept and therefore compared too. The name is dereferenced unchecked, so each fact must be
// about a symbol with a text name.
Named named(const NarrowBuilt& b, const std::vector<ConditionFact>& facts) {
  Named out;
  for (const ConditionFact& f : facts) out.emplace_back(*b.ctx.symbol(f.symbol).name.text(), f.kind);
  return out;
}
// Writes base and path as one dotted text, so base `a` with path {"b", "c"} is "a.b.c".
Named named_paths(const NarrowBuilt& b, const std::vector<PathFact>& facts) {
  Named out;
  for (const PathFact& f : facts) {
    std::string text = *b.ctx.symbol(f.base).name.text();
    for (const std::string& name : f.path) text += "." + name;
    out.emplace_back(text, f.kind);
  }
  return out;
}

// Turns an optional fact into a list of none or one, so single facts go through the same naming
// functions as chains.
template <class Fact>
std::vector<Fact> as_list(const std::optional<Fact>& fact) {
  return fact ? std::vector<Fact>{*fact} : std::vector<Fact>{};
}

// At most one side of a test gives a fact. When `x ~= nil` is false, `x` is nil, and a bare `x`
// that is false may be nil or false; neither is listed as a fact. A field path such as `a.b` gives
// nothing here, because these functions answer for plain names.
TEST(SideFacts, SingleTestsOfNames) {
  struct Case {
    const char* condition;
    Named true_side;
    Named false_side;
  };
  const Case cases[] = {
      {"x ~= nil", {{"x", NonNil}}, {}},
      {"nil ~= x", {{"x", NonNil}}, {}},
      {"x == nil", {}, {{"x", NonNil}}},
      {"nil == x", {}, {{"x", NonNil}}},
      {"not x", {}, {{"x", Truthy}}},
      {"not (x)", {}, {{"x", Truthy}}},
      {"x", {{"x", Truthy}}, {}},
      {"((x))", {{"x", Truthy}}, {}},
      {"(x == nil)", {}, {{"x", NonNil}}},
      {"unknown_global.field", {}, {}},
      {"a.b", {}, {}},
      {"x == y", {}, {}},
      {"x ~= false", {}, {}},
      {"f(x)", {}, {}},
  };
  for (const Case& c : cases) {
    NarrowBuilt b = build_conditions(std::string("probe(") + c.condition + ")\n");
    const syntax::AstExpr e = *expr_after(b, "probe(");
    const ScopeIndex scope = b.scope_at("probe");
    EXPECT_EQ(named(b, as_list(true_side_fact(b.ctx, e, scope))), c.true_side) << c.condition;
    EXPECT_EQ(named(b, as_list(false_side_fact(b.ctx, e, scope))), c.false_side) << c.condition;
  }
}

// The counterpart for field paths, where the plain name `x` gives nothing. `a["b"]` counts as
// `a.b`, while `a[i]` has no fixed name and `f().b` has no symbol as its base.
TEST(SideFacts, SingleTestsOfFieldPaths) {
  struct Case {
    const char* condition;
    Named true_side;
    Named false_side;
  };
  const Case cases[] = {
      {"a.b ~= nil", {{"a.b", NonNil}}, {}},
      {"nil ~= a.b.c", {{"a.b.c", NonNil}}, {}},
      {"a.b == nil", {}, {{"a.b", NonNil}}},
      {"not a.b", {}, {{"a.b", Truthy}}},
      {"a.b", {{"a.b", Truthy}}, {}},
      {"(a.b)", {{"a.b", Truthy}}, {}},
      {"a[\"b\"]", {{"a.b", Truthy}}, {}},
      {"a[i] ~= nil", {}, {}},
      {"x", {}, {}},
      {"f().b", {}, {}},
  };
  for (const Case& c : cases) {
    NarrowBuilt b = build_conditions(std::string("probe(") + c.condition + ")\n");
    const syntax::AstExpr e = *expr_after(b, "probe(");
    const ScopeIndex scope = b.scope_at("probe");
    EXPECT_EQ(named_paths(b, as_list(true_side_path_fact(b.ctx, e, scope))), c.true_side) << c.condition;
    EXPECT_EQ(named_paths(b, as_list(false_side_path_fact(b.ctx, e, scope))), c.false_side) << c.condition;
  }
}

// A true `and` chain means that every operand held, and a false `or` chain that every operand
// failed, so the facts of all operands can be gathered. The other two combinations do not tell
// which operand decided, so each row fills one column at most.
TEST(ChainFacts, AndChainsTrueSideOrChainsFalseSide) {
  struct Case {
    const char* condition;
    Named and_true;
    Named or_false;
  };
  // In `x and (y or z)` the nested `or` adds nothing to the true side. Facts count as equal by
  // symbol and kind together: `x and y ~= nil and x and y` drops the second `x` truthy but keeps
  // `y` both as non-nil and as truthy.
  const Case cases[] = {
      {"x ~= nil and f() and y and z", {{"x", NonNil}, {"y", Truthy}, {"z", Truthy}}, {}},
      {"x == nil or not y", {}, {{"x", NonNil}, {"y", Truthy}}},
      {"(x == nil) or (y == nil)", {}, {{"x", NonNil}, {"y", NonNil}}},
      {"(x and y) and z", {{"x", Truthy}, {"y", Truthy}, {"z", Truthy}}, {}},
      {"x and (y or z)", {{"x", Truthy}}, {}},
      // A chain lists each fact once.
      {"not x or not x", {}, {{"x", Truthy}}},
      {"x and y ~= nil and x and y", {{"x", Truthy}, {"y", NonNil}, {"y", Truthy}}, {}},
  };
  for (const Case& c : cases) {
    NarrowBuilt b = build_conditions(std::string("probe(") + c.condition + ")\n");
    const syntax::AstExpr e = *expr_after(b, "probe(");
    const ScopeIndex scope = b.scope_at("probe");
    EXPECT_EQ(named(b, compute_condition_facts(b.ctx, e, scope)), c.and_true) << c.condition;
    EXPECT_EQ(named(b, falsy_condition_facts(b.ctx, e, scope)), c.or_false) << c.condition;
  }
}

// The text given to expr_at is just the start of the condition; the expression found is the whole
// chain. In the second chain the operand `x` is a plain name and adds no path fact.
TEST(ChainFacts, PathChains) {
  NarrowBuilt b = build_conditions("probe(a.b ~= nil and a.c)\nprobe(a.b == nil or not a.c or x)\n");
  const ScopeIndex scope = b.scope_at("probe");
  EXPECT_EQ(named_paths(b, truthy_path_facts(b.ctx, *expr_at(b, "a.b ~= nil and"), scope)),
            (Named{{"a.b", NonNil}, {"a.c", Truthy}}));
  EXPECT_EQ(named_paths(b, falsy_path_facts(b.ctx, *expr_at(b, "a.b == nil or"), scope)),
            (Named{{"a.b", NonNil}, {"a.c", Truthy}}));
}

TEST(ChainFacts, CachedLeftPartIsTakenAsItIs) {
  // What the cell holds for the left part stands in for walking it.
  NarrowBuilt b = build_conditions("probe(x and y and z)\nprobe(x or y or z)\n");
  const ScopeIndex scope = b.scope_at("probe");
  // `and` groups to the left, so this is `(x and y) and z` and its first child is `x and y`, the
  // part whose cell is filled below. The `or` chain has the same shape.
  const syntax::AstExpr conj = *expr_at(b, "x and y and z");
  const syntax::AstExpr disj = *expr_at(b, "x or y or z");
  // `a` occurs in neither condition, so a fact about it can come only from the cell. That `x` and
  // `y` are missing from the answers shows that the left part was not walked.
  const ConditionFact marker{*b.symbol("a", scope), CondFactKind::NonNil, {}};
  NarrowingState& state = b.ctx.narrowing_state;
  // The key is scope, node index and side: true for an `and` chain, false for an `or` chain. A
  // store under the other side would not be the entry the chain asks for.
  cell_store(state.and_chain_cache, scope, conj.node().child_expressions()[0].node().index(), true,
             std::vector<ConditionFact>{marker});
  EXPECT_EQ(named(b, compute_condition_facts(b.ctx, conj, scope)), (Named{{"a", NonNil}, {"z", Truthy}}));
  cell_store(state.or_chain_cache, scope, disj.node().child_expressions()[0].node().index(), false,
             std::vector<ConditionFact>{marker});
  // The last operand is still examined, but a failed bare `z` gives no fact, so the marker stands
  // alone. In the `and` chain above, `z` did add its truthy fact.
  EXPECT_EQ(named(b, or_chain_facts(b.ctx, disj, scope)), (Named{{"a", NonNil}}));
  // or_chain_facts stored the whole chain's list; asking again answers it.
  const SharedFacts<std::vector<ConditionFact>> whole =
      cell_lookup(state.or_chain_cache, scope, disj.node().index(), false);
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, std::vector<ConditionFact>{marker});
}

TEST(ChainFacts, LoweringRowsUseTheAndChainCell) {
  NarrowBuilt b = build_conditions("probe(x and y)\n");
  const ScopeIndex scope = b.scope_at("probe");
  const syntax::AstExpr e = *expr_at(b, "x and y");
  const std::vector<ConditionFact> facts = compute_condition_facts(b.ctx, e, scope);
  condition_facts_store(b.ctx, e, scope, facts);
  EXPECT_EQ(condition_facts_lookup(b.ctx, e, scope), facts);
  // The operand `y` was never stored on its own, and the answer is none and not an empty list, so
  // "not stored" stays distinct from "stored without facts".
  EXPECT_EQ(condition_facts_lookup(b.ctx, *expr_at(b, "y)"), scope), std::nullopt);
}

TEST(ConditionTrueFact, FirstConjunctAndStoredAnswers) {
  NarrowBuilt b = build_conditions("probe(x and y)\nprobe(f() and y)\nprobe(x == nil)\n");
  const ScopeIndex scope = b.scope_at("probe");
  const syntax::AstExpr conj = *expr_at(b, "x and y");
  EXPECT_EQ(named(b, as_list(condition_true_fact(b.ctx, conj, scope))), (Named{{"x", Truthy}}));
  // Only the first operand is asked: `f()` gives no fact, and the search does not go on to `y`,
  // which would have given one.
  EXPECT_EQ(condition_true_fact(b.ctx, *expr_at(b, "f() and"), scope), std::nullopt);
  EXPECT_EQ(condition_true_fact(b.ctx, *expr_at(b, "x == nil"), scope), std::nullopt);

  // A stored answer is returned as it is, a stored none included.
  auto& cell = b.ctx.narrowing_state.single_fact_cache;
  // The same node answered `x` truthy a few lines above. Storing an empty optional has to override
  // that, so the cell must tell a stored none from a missing entry; otherwise the fact would be
  // computed again.
  cell_store(cell, scope, conj.node().index(), true, std::optional<ConditionFact>{});
  EXPECT_EQ(condition_true_fact(b.ctx, conj, scope), std::nullopt);
}

TEST(ChainFacts, LongChainsThroughTheBuild) {
  // Built level by level by the lowering; then the whole chain's facts in order, each once.
  constexpr int kOperands = 3000;
  std::string source = "local v = f()\nprobe(";
  // Makes `v ~= nil and v and v ...`, nested 2999 levels deep to the left, so code that recurses
  // once per level would go equally deep.
  for (int i = 0; i < kOperands; ++i) source += i == 0 ? "v ~= nil" : " and v";
  source += ")\n";
  NarrowBuilt b = build_narrowed(source);
  const ScopeIndex scope = b.scope_at("probe");
  const std::vector<ConditionFact> facts = compute_condition_facts(b.ctx, *expr_at(b, "v ~= nil"), scope);
  // The first operand gives the non-nil fact and the 2999 others the same truthy fact, which is
  // listed once: two in all. The size is asserted because front() and back() need a list that is
  // not empty.
  ASSERT_EQ(facts.size(), 2u);
  EXPECT_EQ(facts.front().kind, NonNil);
  EXPECT_EQ(facts.back().kind, Truthy);
}

}  // namespace
}  // namespace orvane::engine::analysis::narrowing
