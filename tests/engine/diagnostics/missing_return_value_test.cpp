// Return statements counted against the fixed return annotations: too few values, a bare
// return of optional values, and values past the annotated ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/missing_return_value.hpp"

namespace orvane::engine::diagnostics {
namespace {

struct ReturnValueCase {
  const char* name;
  const char* source;
  std::vector<std::string> lines;
};

TEST(MissingReturnValue, CountsAgainstTheAnnotations) {
  const std::vector<ReturnValueCase> cases = {
      {"one value short", "---@return string\n---@return number\nlocal function f()\n  return 'a'\nend\n",
       {"4:3-4:13: [missing-return-value] expected 2 return value(s) but got 1"}},
      {"a trailing call may supply the rest",
       "---@return string\n---@return number\nlocal function f(g)\n  return g()\nend\n", {}},
      {"a trailing vararg may supply the rest",
       "---@return string\n---@return number\nlocal function f(...)\n  return ...\nend\n", {}},
      {"the missing value admits nil", "---@return string\n---@return number?\nlocal function f()\n  return 'a'\nend\n",
       {}},
      {"a bare return of optional values", "---@return string?\nlocal function f()\n  return\nend\n",
       {"3:3-3:9: [implicit-nil-return] bare return implicitly returns nil for 1 optional return value(s)"}},
      {"a bare return of a required value", "---@return string\nlocal function f()\n  return -- done\nend\n",
       {"3:3-3:17: [missing-return-value] expected 1 return value(s) but got 0"}},
      {"one value too many", "---@return string\nlocal function f()\n  return 'a', 'b'\nend\n",
       {"3:15-3:18: [redundant-return-value] expected at most 1 return value(s) but got 2"}},
      {"a variadic annotation takes any number",
       "---@return string\n---@return number ...\nlocal function f()\n  return 'a', 1, 2, 3\nend\n", {}},
      {"a nested function answers for its own returns",
       "---@return string\nlocal function f()\n  local function g() return end\n  return 'a'\nend\n", {}},
      {"no annotations", "local function f()\n  return 1, 2\nend\n", {}},
      {"a return outside any function", "return 1\n", {}},
  };
  for (const ReturnValueCase& c : cases) {
    EXPECT_EQ(testing::run_fixture(c.source, {.codes = {"missing-return-value", "implicit-nil-return",
                                                        "redundant-return-value"}}),
              c.lines)
        << c.name;
  }
}

TEST(MissingReturnValue, ANilOnlyAlternativeAllowsFewerValues) {
  testing::AnalysedFixture fixture =
      testing::analyse_fixture("---@return string\n---@return number\nlocal function f()\n  return nil\nend\n");
  const auto lines = [&] {
    std::vector<Diagnostic> out;
    rule_missing_return_value().check_file(fixture.file, *fixture.tree, out);
    return testing::diagnostic_lines(fixture, out);
  };
  EXPECT_EQ(lines(), std::vector<std::string>{
                         "4:3-4:13: [missing-return-value] expected 2 return value(s) but got 1"});
  for (const core::ValueType& only : {core::ValueType::nil(), core::ValueType::any()}) {
    for (std::size_t i = 0; i < fixture.file.functions.size(); ++i) {
      analysis::Function& f = fixture.file.functions[i];
      if (!f.def_node.node_id) continue;
      core::ResolvedOverload alternative;
      alternative.is_return_only = true;
      alternative.returns = {only};
      f.overloads = {alternative};
    }
    // Only an alternative of nothing but nil lets the statement stop short.
    EXPECT_EQ(lines().empty(), only.is(core::TypeKind::Nil));
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics
