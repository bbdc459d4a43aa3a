// The two signature-documentation rules side by side: which functions each checks,
// the implicit self, varargs, and which returns count as returning a value.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/incomplete_signature_doc.hpp"
#include "engine/diagnostics/missing_annotation.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::ExpectedReport;

constexpr std::string_view P = "missing-param-annotation";
constexpr std::string_view R = "missing-return-annotation";
constexpr std::string_view I = "incomplete-signature-doc";

// The order inside each list matters, since whole lists are compared: a function's parameters come
// first and its return last. An empty list demands that the rule stays silent.
struct SignatureDocCase {
  const char* name;
  std::string source;
  std::vector<ExpectedReport> missing;
  std::vector<ExpectedReport> incomplete;
};

// Runs each case three times: every rule alone, then both in one runner pass, where what one rule
// does must not alter what the other finds.
void run_signature_doc_cases(const std::vector<SignatureDocCase>& cases) {
  for (const SignatureDocCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = testing::analyse_fixture(c.source);
    EXPECT_EQ(testing::run_rule(rule_missing_annotation(), a), testing::expect_lines(c.source, c.missing));
    EXPECT_EQ(testing::run_rule(rule_incomplete_signature_doc(), a), testing::expect_lines(c.source, c.incomplete));
    // In one runner pass the two rules share one reading of the definitions: the same
    // findings, in table order.
    const std::array<RuleAccessor, 2> both = {&rule_incomplete_signature_doc, &rule_missing_annotation};
    RuleTables tables;
    tables.file_rules = both;
    // The expected lines follow the order of the rule array, not source positions. For the partly
    // documented global that means three incomplete-signature lines and then the missing return,
    // although its `function` stands before the parameters.
    std::vector<std::string> together = testing::expect_lines(c.source, c.incomplete);
    for (std::string& line : testing::expect_lines(c.source, c.missing)) together.push_back(std::move(line));
    EXPECT_EQ(testing::diagnostic_lines(a, run_diagnostics_with_rules(a.file, *a.tree, tables)), together);
  }
}

// The two messages differ in their quote marks, backticks here and single quotes below. Neither
// names an occurrence, and in the cases using them the reported function is the first `function`
// in the source.
const ExpectedReport RETURN_MISSING{R, "function returns a value but has no `@return` annotation", "function"};
const ExpectedReport RETURN_INCOMPLETE{I, "function returns a value but has no '@return' annotation", "function"};

// The missing-annotation rule checks global functions, documented or not, and passes over `_` and
// `self`. The incomplete-signature rule needs some annotation to start from, but then also checks
// local functions and reports `_` and `self`. A partly documented global can therefore be reported
// by both. The searched texts carry the following comma or bracket because a bare `b` would first
// occur inside `number`; the last number is the length of the name alone.
TEST(SignatureDocRules, ParametersAndReturns) {
  run_signature_doc_cases({
      {"undocumented global", "function Addon_Do(x, _, self) return x end\n",
       {{P, "parameter `x` has no `@param` annotation", "x,", 0, 1}, RETURN_MISSING},
       {}},
      {"partly documented global", "---@param x number\nfunction Addon_Do(x, _, self) return x end\n",
       {RETURN_MISSING},
       {{I, "parameter '_' has no '@param' annotation", "_,", 0, 1},
        {I, "parameter 'self' has no '@param' annotation", "self)", 0, 4},
        RETURN_INCOMPLETE}},
      {"fully documented", "---@param x number\n---@return number\nfunction Addon_Id(x) return x end\n", {}, {}},
      {"local function is not a global", "local function f(x) return x end\n", {}, {}},
      {"local function documented in part", "---@param x number\nlocal function f(x, y) end\n", {},
       {{I, "parameter 'y' has no '@param' annotation", "y)", 0, 1}}},
      {"global vararg", "function f(...) end\n", {{P, "vararg `...` has no `@param ...` annotation", "..."}}, {}},
      {"documented vararg", "---@param ... string\nfunction f(...) end\n", {}, {}},
      {"vararg of a partly documented function", "---@param a number\nfunction f(a, ...) end\n",
       {{P, "vararg `...` has no `@param ...` annotation", "..."}},
       {{I, "parameter '...' has no '@param' annotation", "..."}}},
      {"name bound by a local", "local g\nfunction g(x) end\n", {}, {}},
      {"function value without a name", "local h = function(x) return x end\n", {}, {}},
      {"several functions, each with its own definition",
       "---@param a number\nfunction Addon_One(a, b) return a end\nfunction Addon_Two(x) end\n"
       "---@param p string\nlocal function three(p, q) end\n",
       {{P, "parameter `b` has no `@param` annotation", "b)", 0, 1}, RETURN_MISSING,
        {P, "parameter `x` has no `@param` annotation", "x)", 0, 1}},
       {{I, "parameter 'b' has no '@param' annotation", "b)", 0, 1}, RETURN_INCOMPLETE,
        {I, "parameter 'q' has no '@param' annotation", "q)", 0, 1}}},
  });
}

// Only a value returned by the function's own body counts. Outer ends in a bare return, so the 1
// returned by the function nested in it must not be charged to Outer, and a semicolon after
// `return` is not a value.
TEST(SignatureDocRules, ReturnsOfNestedFunctionsAndBareReturns) {
  run_signature_doc_cases({
      {"value returned by a nested function", "function Outer()\n  local f = function() return 1 end\n  return\nend\n",
       {}, {}},
      {"bare return with semicolon", "function Outer() return; end\n", {}, {}},
      {"return self counts as documented", "---@return self\nfunction Obj(x) return x end\n",
       {{P, "parameter `x` has no `@param` annotation", "x)", 0, 1}},
       {{I, "parameter 'x' has no '@param' annotation", "x)", 0, 1}}},
  });
}

// With a colon definition, `self` is a parameter that the source does not spell out. It must
// neither be reported nor push the annotation for `a` onto the wrong parameter. The table-local
// cases show the split again: `T.get` with a `@return` is reported for `k` by the
// incomplete-signature rule alone.
TEST(SignatureDocRules, MethodsAndDottedNames) {
  run_signature_doc_cases({
      {"implicit self shifts the positions", "M = {}\n---@param a string\nfunction M:method(a) end\n", {}, {}},
      // A dotted or method name is checked only when the global-declaration scan records its
      // definition: a method of a global table is, one of a table local is not.
      {"method missing its parameters", "M = {}\n---@return number\nfunction M:method(a, b) return 1 end\n",
       {{P, "parameter `a` has no `@param` annotation", "a,", 0, 1}, {P, "parameter `b` has no `@param` annotation", "b)", 0, 1}},
       {{I, "parameter 'a' has no '@param' annotation", "a,", 0, 1}, {I, "parameter 'b' has no '@param' annotation", "b)", 0, 1}}},
      {"dotted name of a local table", "local T = {}\n---@return number\nfunction T.get(k) return 1 end\n", {},
       {{I, "parameter 'k' has no '@param' annotation", "k)", 0, 1}}},
      // What an unrecorded definition would have got is dropped, never carried to the next one.
      {"unrecorded definition before a recorded one",
       "local T = {}\nfunction T.get(k) return 1 end\nM = {}\nfunction M.put(v) end\n",
       {{P, "parameter `v` has no `@param` annotation", "v)", 0, 1}},
       {}},
  });
}

TEST(SignatureDocRules, MetaFilesAndTheRuleFlags) {
  const std::string source = "---@meta\nfunction Addon_Do(x) return x end\n";
  const auto a = testing::analyse_fixture(source);
  // Checked first so that the empty results below are due to the meta flag. Without the `---@meta`
  // line this source has the same faults as the undocumented global above, an undocumented `x` and
  // an undocumented return.
  ASSERT_TRUE(a.file.is_meta_file);
  EXPECT_TRUE(testing::run_rule(rule_missing_annotation(), a).empty());
  EXPECT_TRUE(testing::run_rule(rule_incomplete_signature_doc(), a).empty());
  // Neither rule counts itself as an annotation rule, even though both report on annotations.
  EXPECT_FALSE(rule_missing_annotation().is_annotation_rule());
  EXPECT_FALSE(rule_incomplete_signature_doc().is_annotation_rule());
}

}  // namespace
}  // namespace orvane::engine::diagnostics
