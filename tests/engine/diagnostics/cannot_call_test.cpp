// The cannot-call and invalid-op rules over real fixtures: what can be called, which
// operands fit an operator, and which values have a length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/diagnostics/cannot_call.hpp"
#include "engine/diagnostics/invalid_op.hpp"

namespace orvane::engine::diagnostics {
namespace {

// Exercises two rules, one for calling a value and one for applying an operator, each at two
// levels. Source-level tests feed Lua snippets through a shared loop and compare the rendered
// reports. Type-level tests build values by hand and ask the underlying predicates directly, which
// reaches shapes such as a ring of class bindings. In the cases shown, a union is callable when
// one member is, whereas a union has a length only if no member besides nil lacks one.
struct RuleCase {
  std::string name;
  std::string source;
  std::vector<std::string> expected;
};

using testing::run_rule;

// The rule is a parameter, so the operator tests share this loop. Only the given rule runs, which
// keeps reports of other rules out of the comparison.
void expect_call_cases(const DiagnosticRule& rule, const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_rule(rule, c.source), c.expected);
  }
}

TEST(CannotCall, CalleesByTheirType) {
  expect_call_cases(rule_cannot_call(), {
      {"a string", "local s = 'x'\ns()\n", {"2:1-2:4: [cannot-call] cannot call a value of type 'string'"}},
      {"a number", "---@type number\nlocal n\nn()\n", {"3:1-3:4: [cannot-call] cannot call a value of type 'number'"}},
      {"any", "---@type any\nlocal a\na()\n", {}},
      {"a function", "local function f() end\nf()\n", {}},
      {"a union holding a function", "---@type string|fun()\nlocal u\nu()\n", {}},
      {"a table with __call in its metatable",
       "local t = setmetatable({}, { __call = function() return 1 end })\nt()\n", {}},
      {"a plain table", "local t = {}\nt()\n", {"2:1-2:4: [cannot-call] cannot call a value of type 'table'"}},
  });
}

// Two variables take their values from the single call `s()`, so a check made per result would
// report 2:14-2:17 twice.
TEST(CannotCall, CallsWithSeveralResultsAreReportedOnce) {
  EXPECT_EQ(run_rule(rule_cannot_call(), "local s = 'x'\nlocal a, b = s()\n"),
            std::vector<std::string>{"2:14-2:17: [cannot-call] cannot call a value of type 'string'"});
}

TEST(TypeIsCallable, WrappersAndUnionsFollowTheirMembers) {
  // The Lua text is filler: the predicate needs an analysed file to look tables up in, while the
  // types under test are built by hand.
  const testing::AnalysedFixture fixture = testing::analyse_fixture("local x = 1\n");
  using core::ValueType;
  struct Case {
    const char* name;
    ValueType type;
    bool callable;
  };
  // Wrappers are judged by what they wrap: the secret function is callable and the alias of a
  // number is not. One callable member is enough for an intersection. A type variable is given the
  // benefit of the doubt, but a table without an id is not.
  const std::vector<Case> cases = {
      {"secret function", ValueType::secret(ValueType::function()), true},
      {"alias of number", ValueType::opaque_alias("N", ValueType::number()), false},
      {"type variable", ValueType::type_variable("T"), true},
      {"nil and number", ValueType::union_of({ValueType::nil(), ValueType::number()}), false},
      {"intersection with a function", ValueType::intersection({ValueType::string(), ValueType::function()}), true},
      {"table without id", ValueType::table(), false},
      {"userdata", ValueType::userdata(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(type_is_callable(fixture.file, c.type), c.callable);
  }
}

// A store class is judged on the table the class map binds its name to; a ring of such
// bindings ends instead of looping.
TEST(TypeIsCallable, StoreClassesFollowTheClassMapUntilATableRepeats) {
  analysis::testing::TestStoreBuilder builder;
  analysis::TableInfo callable;
  callable.name = "Callable";
  // This is the one table marked callable, so a true answer for another table has to come through
  // the class map.
  callable.callable = true;
  const analysis::TableIndex target = builder.table(callable);
  analysis::TableInfo renamed;
  renamed.name = "Frame";
  const analysis::TableIndex rebound = builder.table(renamed);
  // The name `Frame` now leads to the callable table instead of to `rebound`, whose own record is
  // not callable. Asking about `rebound` must therefore go by its name.
  builder.fields().classes.insert_or_assign("Frame", target);
  analysis::TableInfo first;
  first.name = "Ring1";
  analysis::TableInfo second;
  second.name = "Ring2";
  const analysis::TableIndex ring1 = builder.table(first);
  const analysis::TableIndex ring2 = builder.table(second);
  // Each ring table's name is bound to the other table, so the lookup goes from `ring1` to `ring2`
  // and back. Neither is callable, and the answer is false once a table repeats. Without that stop
  // the lookup would never finish.
  builder.fields().classes.insert_or_assign("Ring1", ring2);
  builder.fields().classes.insert_or_assign("Ring2", ring1);

  // The store is built after all bindings are set, so that the analysis sees them.
  const testing::AnalysedFixture fixture = testing::analyse_fixture("local x = 1\n", {.store = builder.build()});
  EXPECT_TRUE(type_is_callable(fixture.file, core::ValueType::table(rebound)));
  EXPECT_FALSE(type_is_callable(fixture.file, core::ValueType::table(ring1)));
}

TEST(InvalidOp, BinaryOperands) {
  const std::string nilable = "---@type number?\nlocal x\n";
  const std::string str_opt = "---@type string?\nlocal x\n";
  // A report spans both operands, so `x + 1` is 3:11-3:16, and names their types in source order.
  // Nil in an operand is enough for a report, as with `number?` and `string?`. An `any` operand
  // silences the check even when the other side is a table, and comparisons and logical operators
  // accept every operand tried here.
  expect_call_cases(rule_invalid_op(), {
      {"nilable number in arithmetic", nilable + "local y = x + 1\n",
       {"3:11-3:16: [invalid-op] cannot apply '+' to 'number?' and 'number'"}},
      {"plain number", "---@type number\nlocal x\nlocal y = x + 1\n", {}},
      {"string literal in arithmetic", "local y = \"3\" + 1\n",
       {"1:11-1:18: [invalid-op] cannot apply '+' to 'string' and 'number' (use '..' to concatenate)"}},
      {"string with number concatenated", "---@type string\nlocal s\n---@type number\nlocal n\nlocal y = s .. n\n", {}},
      {"optional string concatenated", "---@type string\nlocal s\n" + str_opt + "local y = s .. x\n",
       {"5:11-5:17: [invalid-op] cannot apply '..' to 'string' and 'string?'"}},
      {"table without metamethod", "local t = {}\nlocal y = t .. 'x'\n",
       {"2:11-2:19: [invalid-op] cannot apply '..' to 'table' and 'string'"}},
      {"table with __concat",
       "local t = setmetatable({}, { __concat = function() return 'r' end })\nlocal y = t .. 'x'\n", {}},
      {"any operand", "---@type any\nlocal a\nlocal y = a + {}\n", {}},
      {"equality and logic", "local t = {}\nlocal a = t == 1\nlocal b = t ~= 1\nlocal c = t and 1\nlocal d = t or 1\n",
       {}},
  });
}

TEST(InvalidOp, LengthOperand) {
  // An optional string passes although it may be nil, but plain nil is reported. Unary minus on a
  // string and `not` give no report, so of the unary operators tried only `#` leads to one.
  expect_call_cases(rule_invalid_op(), {
      {"table", "local t = {}\nlocal n = #t\n", {}},
      {"string", "local s = 'abc'\nlocal n = #s\n", {}},
      {"number", "---@type number\nlocal x\nlocal n = #x\n",
       {"3:11-3:13: [invalid-op] cannot apply '#' to 'number'"}},
      {"function", "local function f() end\nlocal n = #f\n",
       {"2:11-2:13: [invalid-op] cannot apply '#' to 'fun()'"}},
      {"optional string", "---@type string?\nlocal x\nlocal n = #x\n", {}},
      {"nil", "---@type nil\nlocal x\nlocal n = #x\n", {"3:11-3:13: [invalid-op] cannot apply '#' to 'nil'"}},
      {"unary minus and not", "local s = 'a'\nlocal a = -s\nlocal b = not s\n", {}},
  });
}

TEST(TypeHasLength, UnionsNeedAMemberBesidesNil) {
  using core::ValueType;
  // Leaving nil out of this union leaves no member at all. A test that merely asked whether the
  // remaining members have a length would be true for an empty set, so at least one is required.
  EXPECT_FALSE(type_has_length(ValueType::union_unchecked({ValueType::nil()})));
  EXPECT_TRUE(type_has_length(ValueType::secret(ValueType::string())));
  // The number member spoils the union, since the value may turn out to be one. In the
  // intersection below, the value is also a table, so that member suffices.
  EXPECT_FALSE(type_has_length(ValueType::union_of({ValueType::string(), ValueType::number()})));
  EXPECT_TRUE(type_has_length(ValueType::intersection({ValueType::number(), ValueType::table()})));
}

}  // namespace
}  // namespace orvane::engine::diagnostics
