// The redundant-or and redundant-and rules: left sides whose type decides the operator,
// and the variables whose type at one point is not trusted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

// Asks for the two codes under test alone, so an empty expected list means that neither rule
// fired, whatever else the snippet could trigger.
std::vector<std::string> logical_lines(const std::string& source) {
  testing::HarnessOptions options;
  options.codes = {"redundant-or", "redundant-and"};
  return testing::run_fixture(source, options);
}

TEST(RedundantLogical, LeftSidesThatDecideTheOperator) {
  // A hex escape takes every hex digit that follows it, so the space after the last one also ends
  // it; a letter such as `a` there would become part of the escape.
  const std::string dash = " \xE2\x80\x94 ";
  const std::vector<std::string> none;
  const struct {
    const char* what;
    const char* source;
    // Each range covers the operator, not the left side, and its end column is exclusive: in
    // `local x = t or 1` the `or` fills columns 13 and 14, giving 13-15.
    std::vector<std::string> expected;
  } cases[] = {
      {"table or default", "local t = {}\nlocal x = t or 1\n",
       {"2:13-2:15: [redundant-or] `or` is redundant" + dash + "left side is always truthy (`table`)"}},
      {"optional parameter or default", "---@param t table?\nlocal function f(t)\n  return t or {}\nend\n", none},
      {"string and", "local s = \"abc\"\nlocal ok = true\nif s and ok then end\n",
       {"3:6-3:9: [redundant-and] `and` is redundant" + dash + "left side is always truthy (`string`)"}},
      {"false flag and", "local debug = false\nlocal x = 1\nif debug and x then end\n",
       {"3:10-3:13: [redundant-and] `and` is redundant" + dash + "left side is always falsy (`false`)"}},
      {"false flag assigned elsewhere",
       "local debug = false\nfunction Toggle() debug = true end\nlocal x = 1\nif debug and x then end\n", none},
      {"conditional idiom", "local t = {}\nlocal c = math.random() > 0.5\nlocal v = c and t or 2\n", none},
      {"unknown left side", "local function f(p)\n  return p or 1\nend\n", none},
      {"plain boolean", "---@param b boolean\nlocal function f(b)\n  return b and 1\nend\n", none},
      // A comparison or `not` shows a plain boolean however its operands read.
      {"comparison on the left", "local t = {}\nlocal v = (t ~= nil) and 1\n", none},
      {"not on the left", "local t = {}\nlocal v = (not t) or 1\n", none},
      {"not of a constant on the left", "local v = (not nil) and 1\n", none},
      {"loop that keeps the value", "local t = {}\nfor i = 1, 3 do\n  local v = t or 1\nend\n",
       {"3:15-3:17: [redundant-or] `or` is redundant" + dash + "left side is always truthy (`table`)"}},
      {"loop that clears the value", "local t = {}\nfor i = 1, 3 do\n  local v = t or 1\n  t = nil\nend\n", none},
      {"self-referencing and", "local ok = true\nok = ok and math.random() > 0.5\nif ok and 1 then end\n", none},
  };
  for (const auto& c : cases) EXPECT_EQ(logical_lines(c.source), c.expected) << c.what;
}

// `p` has no annotation, so none of the 2000 operators may be reported. `or` groups to the left,
// so the left side of the last one holds the 1999 before it; walking each left side afresh would
// take about two million steps instead of two thousand.
TEST(RedundantLogical, LongChainsAreJudgedInLinearTime) {
  std::string source = "local function f(p)\n  return p";
  for (int i = 0; i < 2000; ++i) source += " or p";
  source += "\nend\n";
  EXPECT_TRUE(logical_lines(source).empty());
}

}  // namespace
}  // namespace orvane::engine::diagnostics
