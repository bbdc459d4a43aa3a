// Recognisers of comparisons with type names and literals.
#include <gtest/gtest.h>

#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "scans_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using narrowing::EqualityFact;
using narrowing::LiteralComparison;

// Declares the names the conditions use, so that they resolve to local symbols. The table `a` is
// the root for paths, and `u` holds a number so that it can serve as a local that is no alias of a
// type call.
constexpr std::string_view kTypeTestLocals = "local x, y, u, event, a, f = 1, 2, 3, 4, {}, nil\n";

// The prelude goes between the shared locals and the `if`, so it can refer to those locals and the
// condition can use what it declares.
ScannedCondition scan_type_test(std::string_view condition, std::string_view prelude = {}) {
  return scan(std::string(kTypeTestLocals) + std::string(prelude) + "if " + std::string(condition) + " then end\n");
}

// Gives the two sides in source order, so for `'string' == type(x)` the literal comes first.
// Recognisers that take the pair must accept either order. Anything without exactly two child
// expressions throws instead of yielding a wrong pair.
std::pair<syntax::AstExpr, syntax::AstExpr> operands(const ScannedCondition& s) {
  const std::vector<syntax::AstExpr> both = s.condition().node().child_expressions();
  if (both.size() != 2) throw std::logic_error("not a comparison");
  return {both[0], both[1]};
}

// The match is exact and case-sensitive. The names nil, thread and userdata are real results of
// `type` in Lua but have no type here, so callers must handle a missing answer for a valid name.
TEST(TypeTests, TypeNamesStandForTypes) {
  const std::pair<std::string_view, std::optional<ValueType>> cases[] = {
      {"boolean", ValueType::boolean()},   {"number", ValueType::number()}, {"string", ValueType::string()},
      {"table", ValueType::table()},       {"function", ValueType::function()},
      {"nil", std::nullopt},               {"thread", std::nullopt},       {"userdata", std::nullopt},
      {"String", std::nullopt},            {"", std::nullopt},
  };
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(narrowing::lua_type_name_to_type(name), type);
  }
}

TEST(TypeTests, TypeCallsOfNamesAndPaths) {
  struct Case {
    std::string_view condition;
    bool symbol;  // type_call_tested_symbol gives x
    std::optional<std::vector<std::string>> path;  // type_call_tested_path gives a and these names
    std::optional<std::string> name;  // literal_type_name
  };
  // The three recognisers are independent. `typeof(x) == 'string'` yields a type name though no
  // symbol is tested, and `type(x) ~= 'nil'` yields x because the operator is not part of what
  // they are given. A string that is no type name, or one in long brackets, makes all three fail.
  // A computed index such as `a.y[x]` has no path.
  const Case cases[] = {
      {"type(x) == 'string'", true, std::nullopt, "string"},
      {"'string' == type(x)", true, std::nullopt, "string"},
      {"type(x) == \"table\"", true, std::nullopt, "table"},
      {"type(x) ~= 'nil'", true, std::nullopt, "nil"},
      {"type(x) == 'String'", false, std::nullopt, std::nullopt},
      {"type(x) == [[string]]", false, std::nullopt, std::nullopt},
      {"type(x, y) == 'string'", false, std::nullopt, "string"},
      {"type(a.y) == 'string'", false, std::vector<std::string>{"y"}, "string"},
      {"type(a.y.z) == 'table'", false, std::vector<std::string>{"y", "z"}, "table"},
      {"type(a.y[x]) == 'table'", false, std::nullopt, "table"},
      {"typeof(x) == 'string'", false, std::nullopt, "string"},
      {"a:type(x) == 'string'", false, std::nullopt, "string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    const ScannedCondition s = scan_type_test(c.condition);
    const auto [first, second] = operands(s);
    const std::optional<SymbolIndex> symbol = narrowing::type_call_tested_symbol(s.built.ctx, first, second, s.scope);
    EXPECT_EQ(symbol, c.symbol ? std::optional(s.symbol("x")) : std::nullopt);
    const auto path = narrowing::type_call_tested_path(s.built.ctx, first, second, s.scope);
    // A fatal check, because the next lines read both optionals and may do so only if they agree
    // on having a value.
    ASSERT_EQ(path.has_value(), c.path.has_value());
    if (path) {
      EXPECT_EQ(path->first, s.symbol("a"));
      EXPECT_EQ(path->second, *c.path);
    }
    EXPECT_EQ(narrowing::literal_type_name(first, second), c.name);
  }
}

// A local that holds the result of `type(x)` stands for the call, so comparing it reports x and
// not the alias itself.
TEST(TypeTests, TypeOfAliases) {
  const ScannedCondition aliased = scan_type_test("t == 'table'", "local t = type(x)\n");
  {
    const auto [first, second] = operands(aliased);
    EXPECT_EQ(narrowing::type_alias_tested_symbol(aliased.built.ctx, first, second, aliased.scope),
              aliased.symbol("x"));
    // The general equality query follows the alias too, so the fact is about x being a table and
    // not about `t` being a string.
    EXPECT_EQ(narrowing::equality_value_fact(aliased.built.ctx, aliased.condition(), aliased.scope),
              (EqualityFact{aliased.symbol("x"), ValueType::table()}));
  }
  const ScannedCondition plain = scan_type_test("u == 'table'");
  const auto [first, second] = operands(plain);
  EXPECT_FALSE(narrowing::type_alias_tested_symbol(plain.built.ctx, first, second, plain.scope));
}

// Here the condition is the call itself, without a comparison. The callee must be `type` and its
// argument list exactly one plain name, so a path, no argument or two arguments give no symbol.
TEST(TypeTests, TypeCallArgumentSymbol) {
  const ScannedCondition s = scan_type_test("type(x)");
  EXPECT_EQ(narrowing::type_call_argument_symbol(s.built.ctx, s.condition().node(), s.scope), s.symbol("x"));
  for (std::string_view call : {"type(a.y)", "type()", "type(x, y)", "kind(x)"}) {
    SCOPED_TRACE(call);
    const ScannedCondition none = scan_type_test(call);
    EXPECT_FALSE(narrowing::type_call_argument_symbol(none.built.ctx, none.condition().node(), none.scope));
  }
}

TEST(TypeTests, EqualityValueFacts) {
  // The outer optional says whether there is a fact, the inner one which type it carries. For `x
  // == nil` the fact exists with an empty type, while `x ~= nil` gives no fact at all. Strings and
  // booleans keep their literal value, numbers widen to number, and an empty string gives nothing.
  const std::pair<std::string_view, std::optional<std::optional<ValueType>>> cases[] = {
      {"x == nil", std::optional<ValueType>()},
      {"(nil == x)", std::optional<ValueType>()},
      {"x ~= nil", std::nullopt},
      {"x == 'a'", ValueType::string_literal("a")},
      {"'a' == x", ValueType::string_literal("a")},
      {"x == ''", std::nullopt},
      {"x == true", ValueType::boolean_literal(true)},
      {"x == false", ValueType::boolean_literal(false)},
      {"x == -5", ValueType::number()},
      {"x == 0x10", ValueType::number()},
      {"type(x) == 'table'", ValueType::table()},
      {"type(x) == 'nil'", std::nullopt},
      {"type(x) ~= 'table'", std::nullopt},
      {"a.y == 1", std::nullopt},
      {"x == y", std::nullopt},
      {"x < 1", std::nullopt},
  };
  for (const auto& [condition, expected] : cases) {
    SCOPED_TRACE(condition);
    const ScannedCondition s = scan_type_test(condition);
    const std::optional<EqualityFact> fact = narrowing::equality_value_fact(s.built.ctx, s.condition(), s.scope);
    ASSERT_EQ(fact.has_value(), expected.has_value());
    // Both sides agree by now, so a missing fact was expected and there is nothing further to
    // compare.
    if (!fact) continue;
    EXPECT_EQ(fact->symbol, s.symbol("x"));
    EXPECT_EQ(fact->type, *expected);
  }
}

// A test is recorded when one side is a plain local and the other a string literal, in either
// order. The local's own type plays no part, since `event` is set to a number here.
TEST(TypeTests, StringEqualityRecords) {
  struct Case {
    std::string_view condition;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"event == 'PLAYER_LOGIN'", "PLAYER_LOGIN"},
      {"\"ADDON_LOADED\" == event", "ADDON_LOADED"},
      {"event == 1", std::nullopt},
      {"a.b == 'x'", std::nullopt},
      {"event == f", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    ScannedCondition s = scan_type_test(c.condition);
    // Building the file may have recorded tests already, so the list is emptied to make sure that
    // what is found below comes from the direct call.
    s.built.ctx.narrowing_state.string_equality_tests.clear();
    const auto [first, second] = operands(s);
    // Passed separately from the scope used to look up names. The stored record must carry this
    // one.
    const ScopeIndex record_scope(7);
    narrowing::record_string_equality(s.built.ctx, first, second, s.scope, record_scope);
    const auto& tests = s.built.ctx.narrowing_state.string_equality_tests;
    if (!c.text) {
      EXPECT_TRUE(tests.empty());
      continue;
    }
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0], (StringEqualityTest{*c.text, s.symbol("event"), record_scope}));
  }
}

TEST(TypeTests, ClassNameTestNeedsACallAndAName) {
  // Without a callee that returns a class name nothing is recognised.
  for (std::string_view condition : {"a:GetObjectType() == 'Button'", "a:GetObjectType() == ''", "x == 'Button'"}) {
    SCOPED_TRACE(condition);
    ScannedCondition s = scan_type_test(condition);
    const auto [first, second] = operands(s);
    EXPECT_FALSE(narrowing::class_name_test(s.built.ctx, first, second, s.scope));
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
