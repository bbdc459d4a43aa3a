// The assign-type-mismatch rule: later assignments, table-constructor initialisers and
// multiple assignments to variables declared with `---@type`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::run_fixture;

struct Case {
  std::string name;
  std::string source;
  std::vector<std::string> expected;
};

TEST(AssignTypeMismatch, ValuesAssignedToDeclaredVariables) {
  const std::string point = "---@class Point\n---@field x number\n---@field y number\n";
  const std::vector<Case> cases = {
      {"the declaration's own scalar value is not compared", "---@type string\nlocal s = 1\n", {}},
      {"a later assignment of a wrong type", "---@type string\nlocal s = \"a\"\ns = 2\n",
       {"3:5-3:6: [assign-type-mismatch] cannot assign 'number' to 's' (expected 'string')"}},
      {"a later assignment that fits", "---@type string\nlocal s = \"a\"\ns = \"b\"\n", {}},
      {"an empty constructor", point + "---@type Point\nlocal p = {}\n", {}},
      {"a constructor with a wrong field", point + "---@type Point\nlocal p = {x = \"a\", y = 1}\n",
       {"5:11-5:27: [assign-type-mismatch] cannot assign '{x: string, y: number}' to 'p' (expected 'Point'); "
        "wrong type for field: 'x' (expected `number`, got `string`)"}},
      {"only the second target is declared",
       "local a\n---@type string\nlocal b\na, b = \"ok\", 5\n",
       {"4:14-4:15: [assign-type-mismatch] cannot assign 'number' to 'b' (expected 'string')"}},
      {"one value for two declared targets: one report per range",
       "---@type string\nlocal u\n---@type string\nlocal w\nu, w = 5\n",
       {"5:8-5:9: [assign-type-mismatch] cannot assign 'number' to 'u' (expected 'string')"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_fixture(c.source, {.codes = {"assign-type-mismatch"}}), c.expected);
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics
