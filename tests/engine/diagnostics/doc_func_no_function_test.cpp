// The function-tag placement rule: which constructs take a function doc block, the
// blank-line end of a block and the class and event marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/doc_func_no_function.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::ExpectedReport;

constexpr std::string_view D = "doc-func-no-function";

// A tag is accepted when the construct below holds a function somewhere fitting: as a value, a
// call argument, an operand of `and` or a table field. Marks excuse particular tags: a class mark
// covers @deprecated but not @return, and an event mark covers @param.
TEST(DocFuncNoFunction, PlacementOfFunctionTags) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<ExpectedReport> expected;
  };
  // The expected entries leave skip and length at their defaults, so each range is the whole
  // anchor, from the dashes to the end of the tag line. A detached block gets one report per tag,
  // in source order. In the last case the comment stands inside the expression `1 + 2`, where no
  // statement begins behind it, so its tag is reported too.
  const std::vector<Case> cases = {
      {"above a plain local", "---@param x number\nlocal x = 1\n",
       {{D, "@param is not attached to a function definition", "---@param x number"}}},
      {"above a local function value", "---@param x number\nlocal f = function(x) end\n", {}},
      {"above a function statement", "---@param x number\nfunction f(x) end\n", {}},
      {"above a local function", "---@return number\nlocal function f() return 1 end\n", {}},
      {"callback argument", "---@param x number\nregister(key, function(x) end)\n", {}},
      {"method call with a callback", "---@param x number\nobj:on(key, function(x) end)\n", {}},
      {"function behind and", "---@return nil\nt.handler = cond and function() end\n", {}},
      {"call without a function", "---@param x number\nregister(key, handler)\n",
       {{D, "@param is not attached to a function definition", "---@param x number"}}},
      {"table field holding a function", "local t = {\n  ---@param x number\n  run = function(x) end,\n}\n", {}},
      {"table field holding a value", "local t = {\n  ---@param x number\n  run = 1,\n}\n",
       {{D, "@param is not attached to a function definition", "---@param x number"}}},
      {"blank line ends the block", "---@param x number\n---@return string\n\nfunction f(x) end\n",
       {{D, "@param is not attached to a function definition", "---@param x number"},
        {D, "@return is not attached to a function definition", "---@return string"}}},
      {"class mark excuses deprecated", "---@class Foo\n---@deprecated\nlocal Foo = {}\n", {}},
      {"class mark does not excuse return", "---@class Foo\n---@return Foo\nlocal Foo = {}\n",
       {{D, "@return is not attached to a function definition", "---@return Foo"}}},
      {"event mark excuses param", "---@event MyEvent \"E\"\n---@param payload string\n\nlocal x = 1\n", {}},
      {"class in an earlier block", "---@class Foo\nlocal Foo = {}\n---@deprecated\nlocal bar = 1\n",
       {{D, "@deprecated is not attached to a function definition", "---@deprecated"}}},
      {"class before a blank line", "---@class Foo\n\n---@deprecated\nlocal bar = 1\n",
       {{D, "@deprecated is not attached to a function definition", "---@deprecated"}}},
      {"tags at the end of the file", "local x = 1\n---@nodiscard\n",
       {{D, "@nodiscard is not attached to a function definition", "---@nodiscard"}}},
      {"spaced form", "--- @overload fun(): string\nlocal x = 1\n",
       {{D, "@overload is not attached to a function definition", "--- @overload fun(): string"}}},
      {"declaration tags are not function tags", "---@type number\nlocal x = 1\n", {}},
      {"inner part of a statement", "local x = 1 ---@param y number\n+ 2\n",
       {{D, "@param is not attached to a function definition", "---@param y number"}}},
  };
  for (const Case& c : cases) {
    // The trace adds the case name to any failure inside the loop body, including one raised while
    // the fixture is analysed.
    SCOPED_TRACE(c.name);
    // run_rule applies no code filter, so an empty expected list means that the rule reported
    // nothing at all. The anchors are looked up in the same source that the rule ran on.
    EXPECT_EQ(testing::run_rule(rule_doc_func_no_function(), c.source), testing::expect_lines(c.source, c.expected));
  }
}

// Guards the search for a function value against a recursion that grows with the nesting depth of
// the expression.
TEST(DocFuncNoFunction, DeeplyNestedOperatorsDoNotExhaustTheStack) {
  // The function value is the innermost left operand of a long `or` chain.
  std::string source = "---@param x number\nlocal f = function(x) end";
  // `or` groups to the left, so each round wraps the expression so far in one more operator and
  // the function value ends up 3000 levels deep.
  for (int i = 0; i < 3000; ++i) source += " or a";
  source += "\n";
  // Empty means more than surviving the depth: had the function value not been found, the @param
  // line would be reported as it is above a plain local.
  EXPECT_TRUE(testing::run_rule(rule_doc_func_no_function(), source).empty());
}

}  // namespace
}  // namespace orvane::engine::diagnostics
