// The call-arity rule: surplus and missing arguments against parameters, annotations,
// overloads, methods and callable tables.
#include <gtest/gtest.h>

#include "engine/diagnostics/argument_count.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::AnalysedFixture;
using testing::analyse_fixture;
using testing::Expected;

// Checks the call-arity rule by analysing short Lua snippets and comparing the raw diagnostics
// with expected code, message and anchor text. This helper takes an analysis that is already
// built, so a test can alter the table data in it and run the rule again on the same object. The
// table-driven test covers ordinary calls, methods and overloads, while the callable-table test
// patches the analysis by hand between two runs. The last test skips the rule and asks for
// parameter names by position.
std::vector<Diagnostic> run_argument_count(const AnalysedFixture& a) {
  std::vector<Diagnostic> out;
  rule_argument_count().check_file(a.file, *a.tree, out);
  return out;
}

struct ArgumentCountCase {
  std::string name;
  std::string source;
  std::vector<Expected> expected;
};

TEST(ArgumentCount, ArgumentsAgainstWhatTheCalleeAccepts) {
  const std::string_view surplus = codes::REDUNDANT_PARAMETER.code;
  const std::string_view missing = codes::MISSING_PARAMETER.code;
  // Both parameters are annotated without nil, so both are required: `f(1)` lacks `b`. Without
  // annotations the same function may be called with no arguments, yet a third argument is still
  // surplus.
  const std::string annotated = "---@param a number\n---@param b string\nlocal function f(a, b) end\n";
  // The colon definition adds a hidden `self`, which the messages do not count: `obj:m(1, 2)` is
  // "at most 1" but "got 2". `T.m(obj, 1)` fills the same slot by hand and is accepted.
  const std::string method =
      "---@class T\nlocal T = {}\n---@param a number\nfunction T:m(a) end\n---@type T\nlocal obj = T\n";
  const std::string overloaded =
      "---@class T\nlocal T = {}\n---@param a number\n---@overload fun(self, a: number, b: string)\n"
      "function T:m(a) end\n---@type T\nlocal obj = T\n";
  // A missing argument is reported over the whole call, a surplus one over the argument itself, so
  // `f(1, 'x', true)` points at `true`. A call or `...` in last place may expand to several
  // values, so `f(g())` reports nothing missing although one argument is written.
  const std::vector<ArgumentCountCase> cases = {
      {"missing annotated parameter", annotated + "f(1)\n", {{missing, "missing argument for parameter 'b'", "f(1)"}}},
      {"surplus argument", annotated + "f(1, 'x', true)\n",
       {{surplus, "expected at most 2 argument(s) but got 3", "true"}}},
      {"exact count", annotated + "f(1, 'x')\n", {}},
      {"unannotated parameters are optional", "local function f(a, b) end\nf()\n", {}},
      {"unannotated surplus still counts", "local function f(a, b) end\nf(1, 2, 3)\n",
       {{surplus, "expected at most 2 argument(s) but got 3", "3"}}},
      {"nil in the annotation", "---@param a number\n---@param b string|nil\nlocal function f(a, b) end\nf(1)\n", {}},
      {"optional parameter", "---@param a number\n---@param b? string\nlocal function f(a, b) end\nf(1)\n", {}},
      {"a call as last argument", annotated + "local function g() end\nf(1, g())\nf(g())\n", {}},
      {"a vararg as last argument", annotated + "local function h(...) f(1, ...) end\n", {}},
      {"a vararg function takes any surplus", "---@param a number\nlocal function f(a, ...) end\nf(1, 2, 3)\n", {}},
      {"an overload takes the surplus", "---@overload fun(a: number, b: string, c: boolean)\n" + annotated +
                                            "f(1, 'x', true)\n",
       {}},
      {"an overload with a vararg tail", "---@overload fun(a: number, ...: string)\n" + annotated +
                                            "f(1, 'x', true)\n",
       {}},
      {"a return-only overload changes nothing", "---@overload fun(): number\n" + annotated + "f(1, 'x', true)\n",
       {{surplus, "expected at most 2 argument(s) but got 3", "true"}}},
      {"method missing", method + "obj:m()\n", {{missing, "missing argument for parameter 'a'", "obj:m()"}}},
      {"method surplus", method + "obj:m(1, 2)\n", {{surplus, "expected at most 1 argument(s) but got 2", "2"}}},
      {"explicit receiver counts against self", method + "T.m(obj, 1)\n", {}},
      // An overload's leading self is supplied by a `:` call and passed first by a `.` call.
      {"an overload's self through both call forms", overloaded + "obj:m(1, 'x')\nT.m(obj, 1, 'x')\n", {}},
      {"a `:` call missing what the overload needs", overloaded + "obj:m()\n",
       {{missing, "missing argument for parameter 'a'", "obj:m()"}}},
  };
  for (const ArgumentCountCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysedFixture a = analyse_fixture(c.source);
    testing::expect_diagnostics(a, run_argument_count(a), c.expected);
  }
}

TEST(ArgumentCount, ACallableTableCountsWithoutTheTableItself) {
  // The table's call function as a `__call` metamethod records it: it receives the table first.
  AnalysedFixture a = analyse_fixture("local t = {}\nlocal function call(self, x) end\nt(1)\nt(1, 2)\n");
  // The test patches `tables[0]` below, so the snippet must yield exactly one table.
  ASSERT_EQ(a.file.tables.size(), 1u);
  std::optional<analysis::FunctionIndex> call;
  // The call function is picked by its two parameters, `self` and `x`, instead of by an assumed
  // index. If none matches, `call` stays empty and the next assertion stops the test.
  for (std::size_t i = 0; i < a.file.functions.size(); ++i)
    if (a.file.functions[i].args.size() == 2) call = analysis::FunctionIndex(i);
  ASSERT_TRUE(call.has_value());
  // Linking the function to the table makes `t` callable for the rule. Two parameters less the
  // table itself leave one, so `t(1)` fits and `t(1, 2)` has one too many, reported at the `2`.
  a.file.tables[0].call_signature = call;
  a.file.tables[0].call_via_metamethod = true;
  testing::expect_diagnostics(
      a, run_argument_count(a), {{codes::REDUNDANT_PARAMETER.code, "expected at most 1 argument(s) but got 2", "2"}});
  // Without the flag the leading `self` is still not counted: the function starts with self.
  a.file.tables[0].call_via_metamethod = false;
  testing::expect_diagnostics(
      a, run_argument_count(a), {{codes::REDUNDANT_PARAMETER.code, "expected at most 1 argument(s) but got 2", "2"}});
}

// Both classes define `m` with one parameter, so `x.m(1, 2, 3)` would be surplus for either, yet
// the `A|B` receiver keeps it silent. The direct call `A.m(1, 2, 3)` is the control that shows the
// rule still runs.
TEST(ArgumentCount, AReceiverOfTwoClassTablesIsNotChecked) {
  const std::string source =
      "---@class A\nlocal A = {}\n---@param x number\nfunction A.m(x) end\n---@class B\nlocal B = {}\n"
      "---@param x number\nfunction B.m(x) end\n---@type A|B\nlocal x = A\nx.m(1, 2, 3)\nA.m(1, 2, 3)\n";
  const AnalysedFixture a = analyse_fixture(source);
  // The range covers just the first surplus argument, `2`, although `3` is surplus as well. That
  // text also occurs in the `x.m` call, hence the trailing 1, which selects the later occurrence.
  testing::expect_diagnostics(
      a, run_argument_count(a), {{codes::REDUNDANT_PARAMETER.code, "expected at most 1 argument(s) but got 3", "2", 1}});
}

TEST(ArgumentCount, ParameterNamesByPosition) {
  const AnalysedFixture a = analyse_fixture("local function f(a, b) end\n");
  // Index 0 is used directly below, so the analysis must hold at least one function.
  ASSERT_FALSE(a.file.functions.size() == 0);
  const analysis::FunctionIndex f(0);
  EXPECT_EQ(param_name_at(a.file, f, 0), "a");
  EXPECT_EQ(param_name_at(a.file, f, 1), "b");
  // Position 2 is one past the last parameter and gives no name instead of an empty one.
  EXPECT_EQ(param_name_at(a.file, f, 2), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::diagnostics
