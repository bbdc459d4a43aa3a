// The names and field paths conditions test.
#include <gtest/gtest.h>

#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "scans_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using narrowing::NilTest;

// Puts single `if` conditions to the syntax scans and checks which names, field paths and fact
// targets come back. Every condition is placed after the same line of locals, so its names resolve
// to symbols, and `scan` supplies the context, the scope and the parsed condition. The scans
// differ in how they treat parentheses, `not`, nil comparisons and index keys, so many cases exist
// to pin down where one scan answers and a similar one does not. Expected values are written as
// text because symbol ids exist only after the build.
constexpr std::string_view kNameLocals = "local x, y, a, t, f = 1, 2, {}, {}, nil\n";

std::string if_with_locals(std::string_view condition) {
  return std::string(kNameLocals) + "if " + std::string(condition) + " then end\n";
}

// One condition with the name expected from each of three scans: tested for nil, negated with
// `not`, and used bare. An empty optional means that the scan must answer nothing.
struct NameCase {
  std::string_view condition;
  std::optional<std::string_view> nil_tested;
  std::optional<std::string_view> negated;
  std::optional<std::string_view> plain;
};

// `not x` counts both as a nil test and as a negation, while `x == nil` is only a nil test.
// Parentheses around a whole comparison are looked through, but `not (x)` is a negation without
// being a nil test. `x ~= nil` answers none of the three scans.
TEST(ConditionNames, NilTestedNegatedAndPlainNames) {
  const NameCase cases[] = {
      {"not x", "x", "x", std::nullopt},
      {"x == nil", "x", std::nullopt, std::nullopt},
      {"nil == x", "x", std::nullopt, std::nullopt},
      {"(x == nil)", "x", std::nullopt, std::nullopt},
      {"x ~= nil", std::nullopt, std::nullopt, std::nullopt},
      {"not (x)", std::nullopt, "x", std::nullopt},
      {"x.y == nil", std::nullopt, std::nullopt, std::nullopt},
      {"x", std::nullopt, std::nullopt, "x"},
      {"((x))", std::nullopt, std::nullopt, "x"},
      // A chain with one static name is not a plain name.
      {"not t[f]", std::nullopt, std::nullopt, std::nullopt},
      {"t[1] == nil", std::nullopt, std::nullopt, std::nullopt},
      {"f().x == nil", std::nullopt, std::nullopt, std::nullopt},
      {"nil == nil", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.condition);
    const ScannedCondition s = scan(if_with_locals(c.condition));
    const syntax::AstExpr cond = s.condition();
    // Turns a symbol back into its name for comparison with the table, and keeps "no symbol"
    // distinct from any name.
    const auto as_name = [&](std::optional<SymbolIndex> id) -> std::optional<std::string> {
      if (!id) return std::nullopt;
      return s.name(*id);
    };
    const auto expect = [](std::optional<std::string_view> v) -> std::optional<std::string> {
      if (!v) return std::nullopt;
      return std::string(*v);
    };
    EXPECT_EQ(as_name(narrowing::nil_tested_name(s.built.ctx, cond, s.scope)), expect(c.nil_tested));
    EXPECT_EQ(as_name(narrowing::negated_name(s.built.ctx, cond, s.scope)), expect(c.negated));
    EXPECT_EQ(as_name(narrowing::plain_name_symbol(s.built.ctx, cond, s.scope)), expect(c.plain));
  }
}

// `plain_name_symbol` accepts `((x))`, whereas this lookup needs the expression itself to be the
// name. Swapping one for the other changes which conditions are recognised.
TEST(ConditionNames, NameRefSymbolDoesNotLookThroughParentheses) {
  const ScannedCondition s = scan(if_with_locals("(x)"));
  EXPECT_FALSE(narrowing::name_ref_symbol(s.built.ctx, s.scope, s.condition()));
  const ScannedCondition plain = scan(if_with_locals("x"));
  EXPECT_EQ(narrowing::name_ref_symbol(plain.built.ctx, plain.scope, plain.condition()), plain.symbol("x"));
}

// A path needs a root name and at least one field, so `a == nil` gives none. A constant string key
// reads like a dotted field, making `a['b']` the path a, b. A computed key anywhere drops the
// whole path instead of shortening it: `a.b[f()]` does not yield a, b.
TEST(ConditionNames, NilTestedFieldPaths) {
  const std::pair<std::string_view, std::optional<std::vector<std::string>>> cases[] = {
      {"a.b.c == nil", std::vector<std::string>{"a", "b", "c"}},
      {"nil == a.b", std::vector<std::string>{"a", "b"}},
      {"not a.b", std::vector<std::string>{"a", "b"}},
      {"(not a.b)", std::vector<std::string>{"a", "b"}},
      {"a['b'] == nil", std::vector<std::string>{"a", "b"}},
      {"a[f()] == nil", std::nullopt},
      {"a.b[f()] == nil", std::nullopt},
      {"a == nil", std::nullopt},
      {"a.b ~= nil", std::nullopt},
      {"a.b", std::nullopt},
      // The path must start at a name.
      {"f().b.c == nil", std::nullopt},
  };
  for (const auto& [condition, expected] : cases) {
    SCOPED_TRACE(condition);
    const ScannedCondition s = scan(if_with_locals(condition));
    // These two scans must agree on every case here. They take no context or scope, so the path is
    // made of source names, not resolved symbols.
    EXPECT_EQ(narrowing::nil_tested_field_path(s.condition()), expected);
    EXPECT_EQ(narrowing::unset_tested_path(s.condition()), expected);
  }
}

// A literal index becomes a path segment of its own, so `a.b[1].c` is rooted at `a` with segments
// b, [1] and c. A lone name gives a symbol target rather than a path with no fields.
TEST(ConditionNames, AccessChainTargets) {
  const ScannedCondition s = scan(if_with_locals("a.b[1].c"));
  EXPECT_EQ(narrowing::access_chain_target(s.built.ctx, s.scope, s.condition()),
            FactTarget::path(s.symbol("a"), {"b", "[1]", "c"}));
  const ScannedCondition single = scan(if_with_locals("x"));
  EXPECT_EQ(narrowing::access_chain_target(single.built.ctx, single.scope, single.condition()),
            FactTarget::symbol(single.symbol("x")));
  // No target exists when the root is a call or is parenthesised, when a key is a variable or
  // computed, or when the expression is a method call.
  for (std::string_view condition : {"f().b", "(a).b", "a[x]", "a[x .. 'k'].b", "a:m()"}) {
    SCOPED_TRACE(condition);
    const ScannedCondition none = scan(if_with_locals(condition));
    EXPECT_FALSE(narrowing::access_chain_target(none.built.ctx, none.scope, none.condition()));
  }
}

// For a method call the receiver is the first argument, so `a.b:IsShown()` answers the path `a.b`.
// A plain call answers its first written argument and ignores the rest, and a call without
// arguments has no target.
TEST(ConditionNames, FirstArgumentTargets) {
  const ScannedCondition method = scan(if_with_locals("a.b:IsShown()"));
  EXPECT_EQ(narrowing::first_argument_target(method.built.ctx, method.scope, method.condition().node()),
            FactTarget::path(method.symbol("a"), {"b"}));
  const ScannedCondition call = scan(if_with_locals("f(x, y)"));
  EXPECT_EQ(narrowing::first_argument_target(call.built.ctx, call.scope, call.condition().node()),
            FactTarget::symbol(call.symbol("x")));
  const ScannedCondition none = scan(if_with_locals("f()"));
  EXPECT_FALSE(narrowing::first_argument_target(none.built.ctx, none.scope, none.condition().node()));
}

// The flag is true for `not x`, which also holds when x is false, and false for a comparison with
// nil, which holds for nil alone. Fields, indexed values, bare names and `~=` add nothing to the
// list.
TEST(ConditionNames, CollectNilTestedName) {
  const std::pair<std::string_view, std::vector<NilTest>> cases[] = {
      {"not x", {NilTest{SymbolIndex(), true, "x"}}},
      {"x == nil", {NilTest{SymbolIndex(), false, "x"}}},
      {"(nil == x)", {NilTest{SymbolIndex(), false, "x"}}},
      {"x ~= nil", {}},
      {"not x.y", {}},
      {"not t[1]", {}},
      {"x", {}},
  };
  for (const auto& [condition, expected] : cases) {
    SCOPED_TRACE(condition);
    const ScannedCondition s = scan(if_with_locals(condition));
    std::vector<NilTest> out;
    narrowing::collect_nil_tested_name(out, s.built.ctx, s.condition(), s.scope);
    std::vector<NilTest> want = expected;
    // The table was written without symbol ids, so each expected entry gets the id its name has in
    // this build.
    for (NilTest& t : want) t.symbol = s.symbol(t.name);
    EXPECT_EQ(out, want);
  }
}

TEST(ConditionNames, DeepParenthesesDoNotExhaustTheStack) {
  // With 30000 parentheses on each side, a scan that recursed once per level would need a stack
  // frame for each of them.
  constexpr int kDepth = 30000;
  const std::string condition = std::string(kDepth, '(') + "not x" + std::string(kDepth, ')');
  const ScannedCondition s = scan(if_with_locals(condition));
  // The parser may cap the nesting; whatever it keeps is scanned without a crash.
  (void)narrowing::nil_tested_name(s.built.ctx, s.condition(), s.scope);
  (void)narrowing::nil_tested_field_path(s.condition());
  std::vector<narrowing::NameGuarantee> out;
  narrowing::collect_guaranteed_names(s.built.ctx, s.condition(), s.scope, true, out);
  // The results are not compared, because they depend on how much nesting the parser kept. Getting
  // this far is the check.
  SUCCEED();
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
