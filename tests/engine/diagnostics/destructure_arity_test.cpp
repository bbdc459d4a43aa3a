// The unbalanced-assignments rule: counts of returned values against the variables
// left for a trailing call, and the callees whose count cannot be known.
#include <gtest/gtest.h>

#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/destructure_arity.hpp"
#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::AnalysedFixture;
using testing::analyse_fixture;
using testing::Expected;

// Checks the rule that compares how many values a trailing call returns with how many variables
// are left for it. Each snippet is analysed and the rule is run directly on the result, which lets
// one test flip a flag on an overload and run the rule again on the same analysis. The last test
// calls the two helper functions on hand-built overloads and types, covering combinations the
// snippets do not produce.
std::vector<Diagnostic> run_arity(const AnalysedFixture& a) {
  std::vector<Diagnostic> out;
  rule_destructure_arity().check_file(a.file, *a.tree, out);
  return out;
}

struct ArityCase {
  std::string name;
  std::string source;
  std::vector<Expected> expected;
};

TEST(DestructureArity, ReturnCountsAgainstTheVariablesLeft) {
  const std::string_view code = codes::UNBALANCED_ASSIGNMENTS.code;
  const std::string two_returns = "---@return number\n---@return string\nlocal function f() end\n";
  // Variables left are the targets minus the values before the call: in `local x, y, z = 1, g()`
  // that is 3 - 1 = 2 against one returned value. With `local a = 1, f()` none are left, so
  // nothing is reported. The range is the whole statement, and the message names the last part of
  // the callee, `m()` for `t.m()`, or "function" if it has no name. A return list ending in a call
  // or `...` has no fixed count and is skipped.
  const std::vector<ArityCase> cases = {
      {"annotated returns", two_returns + "local a, b, c = f()\n",
       {{code, "f() returns 2 values but assigned to 3 variables", "local a, b, c = f()"}}},
      {"enough variables", two_returns + "local a, b = f()\n", {}},
      {"one value left for the call", "local function g() return 1 end\nlocal x, y, z = 1, g()\n",
       {{code, "g() returns 1 value but assigned to 2 variables", "local x, y, z = 1, g()"}}},
      {"last value is no call", "local a, b = 1\n", {}},
      {"as many values as variables", two_returns + "local a = f()\n", {}},
      {"more values than variables", two_returns + "local a = 1, f()\n", {}},
      {"a plain assignment names the field", "local t = {}\n---@return number\nfunction t.m() end\nlocal a, b\na, b = t.m()\n",
       {{code, "m() returns 1 value but assigned to 2 variables", "a, b = t.m()"}}},
      {"an anonymous callee", "local a, b = (function() return 1 end)()\n",
       {{code, "function returns 1 value but assigned to 2 variables", "local a, b = (function() return 1 end)()"}}},
      {"return slots count", "local function h() return 1, 2 end\nlocal a, b, c = h()\n",
       {{code, "h() returns 2 values but assigned to 3 variables", "local a, b, c = h()"}}},
      {"a call in the last slot", "local function g() return 1 end\nlocal function h() return 1, g() end\nlocal a, b, c = h()\n",
       {}},
      {"a vararg in the last slot", "local function h(...) return 1, ... end\nlocal a, b, c = h()\n", {}},
      {"a wider overload", "---@overload fun(): number, number\n---@return number\nlocal function f() end\nlocal a, b = f()\n",
       {}},
  };
  for (const ArityCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysedFixture a = analyse_fixture(c.source);
    testing::expect_diagnostics(a, run_arity(a), c.expected);
  }
}

TEST(DestructureArity, AnOverloadEndingInAVarargSilencesTheCheck) {
  const std::string source =
      "---@overload fun(): number\n---@return number\nlocal function f() end\nlocal a, b, c = f()\n";
  AnalysedFixture a = analyse_fixture(source);
  // This baseline shows that the overload by itself does not silence the report: one value for
  // three variables.
  ASSERT_EQ(run_arity(a).size(), 1u);
  bool marked = false;
  // The flag is set on the finished analysis, so it is the one thing that differs between the two
  // runs.
  for (std::size_t i = 0; i < a.file.functions.size(); ++i) {
    for (core::ResolvedOverload& o : a.file.functions[i].overloads) {
      o.has_vararg_tail = true;
      marked = true;
    }
  }
  // Confirms that an overload was really changed, so that the silence expected next can be put
  // down to the flag.
  ASSERT_TRUE(marked);
  EXPECT_TRUE(run_arity(a).empty());
}

TEST(DestructureArity, OverloadAndAnyHelpers) {
  core::ResolvedOverload two;
  two.returns = {core::ValueType::number(), core::ValueType::string()};
  core::ResolvedOverload three_return_only = two;
  three_return_only.returns.push_back(core::ValueType::nil());
  three_return_only.is_return_only = true;
  // The copy inherits three returns and the return-only mark. The mark is cleared so that the
  // vararg tail alone is what excludes this overload.
  core::ResolvedOverload vararg_tail = three_return_only;
  vararg_tail.is_return_only = false;
  vararg_tail.has_vararg_tail = true;
  // Both three-value overloads are skipped, one as return-only and one for its vararg tail, so the
  // answer is 2 and not 3. With no overload left to count, the result is 0.
  EXPECT_EQ(max_overload_returns(std::vector{two, three_return_only, vararg_tail}), 2u);
  EXPECT_EQ(max_overload_returns(std::vector{three_return_only}), 0u);

  using core::ValueType;
  EXPECT_TRUE(union_contains_any(ValueType::any()));
  EXPECT_TRUE(union_contains_any(ValueType::union_unchecked({ValueType::nil(), ValueType::any()})));
  // The `any` sits one union deeper, so the search has to descend into nested unions. It does not
  // enter intersections, as the next check shows.
  EXPECT_TRUE(union_contains_any(
      ValueType::union_unchecked({ValueType::nil(), ValueType::union_unchecked({ValueType::any()})})));
  EXPECT_FALSE(union_contains_any(ValueType::intersection({ValueType::any(), ValueType::table()})));
  EXPECT_FALSE(union_contains_any(ValueType::number()));
}

}  // namespace
}  // namespace orvane::engine::diagnostics
