// The call-arity rule: surplus and missing arguments against parameters, annotations,
// overloads, methods and callable tables.
#include <gtest/gtest.h>

#include "engine/diagnostics/argument_count.hpp"
#include "engine/diagnostics/codes/codes.hpp"
#include "snippet_analysis.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::AnalysedSnippet;
using testing::analyse_snippet;
using testing::Expected;

std::vector<Diagnostic> run(const AnalysedSnippet& a) {
  std::vector<Diagnostic> out;
  rule_argument_count().check_file(a.file, *a.tree, out);
  return out;
}

struct Case {
  std::string name;
  std::string source;
  std::vector<Expected> expected;
};

TEST(ArgumentCount, ArgumentsAgainstWhatTheCalleeAccepts) {
  const std::string_view surplus = codes::REDUNDANT_PARAMETER.code;
  const std::string_view missing = codes::MISSING_PARAMETER.code;
  const std::string annotated = "---@param a number\n---@param b string\nlocal function f(a, b) end\n";
  const std::string method =
      "---@class T\nlocal T = {}\n---@param a number\nfunction T:m(a) end\n---@type T\nlocal obj = T\n";
  const std::vector<Case> cases = {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysedSnippet a = analyse_snippet(c.source);
    testing::expect_diagnostics(a, run(a), c.expected);
  }
}

TEST(ArgumentCount, ParameterNamesByPosition) {
  const AnalysedSnippet a = analyse_snippet("local function f(a, b) end\n");
  ASSERT_FALSE(a.file.functions.size() == 0);
  const analysis::FunctionIndex f(0);
  EXPECT_EQ(param_name_at(a.file, f, 0), "a");
  EXPECT_EQ(param_name_at(a.file, f, 1), "b");
  EXPECT_EQ(param_name_at(a.file, f, 2), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::diagnostics
