// Returned values against declared return types: mismatches with their related item,
// nil dropped by flow facts and by return-only overloads, and values handed on as
// field injections.
#include "engine/diagnostics/return_mismatch.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

struct ReturnMismatchCase {
  const char* name;
  // The exact text matters, since the expected columns are counted from it, including the two
  // spaces of indentation before `return`.
  const char* source;
  std::vector<std::string> lines;
};

// The one function of the fixture that has a definition node.
analysis::Function& own_definition(testing::AnalysedFixture& fixture) {
  // Entries without a definition node are passed over. The result refers into the fixture itself,
  // so what a test changes through it is seen by the next rule run on that fixture.
  for (std::size_t i = 0; i < fixture.file.functions.size(); ++i)
    if (fixture.file.functions[i].def_node.node_id) return fixture.file.functions[i];
  // With a reference as the result there is no null to return; the exception fails the test
  // instead.
  throw std::logic_error("the fixture defines no function");
}

// Runs the one rule on an analysis that already exists, which lets a test alter the analysis
// first. Both lists start empty on each call, so two runs on one fixture can be compared; the
// candidates are dropped.
std::vector<std::string> type_rule_lines(const testing::AnalysedFixture& fixture) {
  std::vector<InjectionCandidate> candidates;
  std::vector<Diagnostic> out;
  rule_return_mismatch().check_types(fixture.file, *fixture.tree, candidates, out);
  return testing::diagnostic_lines(fixture, out);
}

// Starts from source text and keeps both codes, because a surplus value is reported under a
// different code than a value of the wrong type.
std::vector<std::string> mismatch_lines(const std::string& source) {
  return testing::run_fixture(source, {.codes = {"return-mismatch", "redundant-return-value"}});
}

TEST(ReturnMismatch, ValuesAgainstTheirDeclaredTypes) {
  const std::vector<ReturnMismatchCase> cases = {
      {"number for string",
       "---@return string\nlocal function f()\n  return 1\nend\n",
       {"3:10-3:11: [return-mismatch] expected return type `string`, got `number`"}},
      {"matching value", "---@return string\nlocal function f()\n  return 'a'\nend\n", {}},
      {"second position",
       "---@return string\n---@return boolean\nlocal function f()\n  return 'a', 2\nend\n",
       {"4:15-4:16: [return-mismatch] expected return type `boolean`, got `number`"}},
      {"unannotated position",
       "---@return string\nlocal function f()\n  return 'a', 2\nend\n",
       {"3:15-3:16: [redundant-return-value] expected at most 1 return value(s) but got 2"}},
      {"untyped value", "---@return string\nlocal function f(x)\n  return x\nend\n", {}},
      {"each return statement",
       "---@return string\nlocal function f(c)\n  if c then return 1 end\n  return true\nend\n",
       {"4:10-4:14: [return-mismatch] expected return type `string`, got `true`",
        "3:20-3:21: [return-mismatch] expected return type `string`, got `number`"}},
  };
  // The same `2` at column 15 shows both outcomes: with a second `---@return boolean` it is a
  // mismatch, and with one declared return it is value 2 of at most 1.
  for (const ReturnMismatchCase& c : cases) EXPECT_EQ(mismatch_lines(c.source), c.lines) << c.name;
}

TEST(ReturnMismatch, PointsBackAtTheDeclaration) {
  const testing::AnalysedFixture fixture =
      testing::analyse_fixture("---@return string\nlocal function f()\n  return 1\nend\n");
  std::vector<InjectionCandidate> candidates;
  std::vector<Diagnostic> out;
  rule_return_mismatch().check_types(fixture.file, *fixture.tree, candidates, out);
  // These checks must stop the test, since the lines below index the first element.
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].related.size(), 1u);
  EXPECT_EQ(out[0].related[0].message, "Return type declared here");
  EXPECT_EQ(out[0].related[0].start, fixture.at("local function"));
  // The related range is the function statement and not the annotation line above it. `rfind`
  // finds the closing `end`, and adding its three letters gives the exclusive end offset.
  EXPECT_EQ(out[0].related[0].end, fixture.source.rfind("end") + 3);
}

TEST(ReturnMismatch, FunctionsDeclaredToReturnNothing) {
  testing::AnalysedFixture fixture = testing::analyse_fixture("local function f()\n  return 1, 'a'\nend\n");
  // Set by hand after the analysis, as the snippet carries no annotation. With a limit of 0 each
  // value gets its own finding, and the count in it is the value's position: 1 for `1`, 2 for
  // `'a'`.
  own_definition(fixture).explicit_void_return = true;
  EXPECT_EQ(
      type_rule_lines(fixture),
      (std::vector<std::string>{"2:10-2:11: [redundant-return-value] expected at most 0 return value(s) but got 1",
                                "2:13-2:16: [redundant-return-value] expected at most 0 return value(s) but got 2"}));
}

TEST(ReturnMismatch, NilThatCannotReachTheReturn) {
  const std::vector<ReturnMismatchCase> cases = {
      {"checked before the return",
       "---@param x string?\n---@return string\nlocal function f(x)\n  if x then return x end\n  return 'a'\nend\n",
       {}},
      {"unchecked",
       "---@param x string?\n---@return string\nlocal function f(x)\n  return x\nend\n",
       {"4:10-4:11: [return-mismatch] expected return type `string`, got `string?`"}},
  };
  // Both snippets declare the same parameter and return type; only the `if x` guard differs, and
  // it removes nil from `x` inside the branch.
  for (const ReturnMismatchCase& c : cases) EXPECT_EQ(mismatch_lines(c.source), c.lines) << c.name;
}

TEST(ReturnMismatch, AReturnOnlyOverloadThatAdmitsNilDropsIt) {
  testing::AnalysedFixture fixture =
      testing::analyse_fixture("---@param x string?\n---@return string\nlocal function f(x)\n  return x\nend\n");
  // Proves that the mismatch is there before the overload is added; without it the empty result
  // below could have another cause.
  ASSERT_EQ(type_rule_lines(fixture).size(), 1u);
  core::ResolvedOverload nil_alternative;
  nil_alternative.is_return_only = true;
  nil_alternative.returns = {core::ValueType::nil()};
  own_definition(fixture).overloads.push_back(nil_alternative);
  EXPECT_EQ(type_rule_lines(fixture), std::vector<std::string>{});
}

TEST(ReturnMismatch, ASubtypeBecomesAnInjectionCandidate) {
  // `x` is declared on the class and `y` is not. The table still fits `Point`, so nothing is
  // reported here, and only the extra field is handed on through the candidate list.
  const testing::AnalysedFixture fixture = testing::analyse_fixture(
      "---@class Point\n---@field x number\n\n---@return Point\nlocal function f()\n  return { x = 1, y = 2 }\nend\n");
  std::vector<InjectionCandidate> candidates;
  std::vector<Diagnostic> out;
  rule_return_mismatch().check_types(fixture.file, *fixture.tree, candidates, out);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].name, "y");
}

}  // namespace
}  // namespace orvane::engine::diagnostics
