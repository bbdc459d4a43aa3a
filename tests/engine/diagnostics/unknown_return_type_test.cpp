// The unknown-return-type rule: declared returns on their `---@return` lines, returned
// values on the expression that gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

// One table row: a label printed on failure, a Lua source, and the complete list of formatted
// reports expected for it, where an empty list means that the rule must stay silent.
struct ReturnTypeCase {
  const char* name;
  std::string source;
  std::vector<std::string> lines;
};

std::vector<std::string> return_type_lines(const std::string& source) { return testing::run_fixture(source, "unknown-return-type"); }

TEST(UnknownReturnType, DeclaredReturns) {
  // Unnamed returns are numbered by their place among all `---@return` lines, typed ones included,
  // so the third line is value 3 although value 2 is a number. The range runs over the whole line:
  // `---@return any` has 14 characters and ends at column 15.
  const std::vector<ReturnTypeCase> cases = {
      {"one line per declared return",
       "---@return any\n---@return number\n---@return any\nlocal function f() end\n",
       {"1:1-1:15: [unknown-return-type] return value 1 is annotated `any`",
        "3:1-3:15: [unknown-return-type] return value 3 is annotated `any`"}},
      {"a named return is quoted",
       "---@return number\n---@return any first\nlocal function f() end\n",
       {"2:1-2:21: [unknown-return-type] return value 'first' is annotated `any`"}},
      {"an any-or-nil return",
       "---@return any?\nlocal function f() end\n",
       {"1:1-1:16: [unknown-return-type] return value 1 is annotated `any?`"}},
  };
  for (const ReturnTypeCase& c : cases) EXPECT_EQ(return_type_lines(c.source), c.lines) << c.name;
}

TEST(UnknownReturnType, ReturnedValues) {
  // Here the report sits on the returned expression and its message carries no position number. In
  // `return 1, a` the typed `1` is passed over and `a` is marked at column 31. A `---@type` line
  // above a `return` counts as an annotation of the returned value, which changes the wording to
  // `is annotated`.
  const std::vector<ReturnTypeCase> cases = {
      {"the second value of a return",
       "local function f(a) return 1, a end\n",
       {"1:31-1:32: [unknown-return-type] return value has an unknown type"}},
      {"the value's trailing space is not covered",
       "local function f(a) return a   end\n",
       {"1:28-1:29: [unknown-return-type] return value has an unknown type"}},
      {"typed values", "local function f() return 1, 'a' end\n", {}},
      {"the file's value declared `any`",
       "local M = {}\n---@type any\nreturn M\n",
       {"3:8-3:9: [unknown-return-type] return value is annotated `any`"}},
  };
  for (const ReturnTypeCase& c : cases) EXPECT_EQ(return_type_lines(c.source), c.lines) << c.name;
}

}  // namespace
}  // namespace orvane::engine::diagnostics
