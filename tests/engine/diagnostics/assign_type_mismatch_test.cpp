// The assign-type-mismatch rule: later assignments, table-constructor initialisers and
// multiple assignments to variables declared with `---@type`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::run_fixture;

// Runs Lua snippets through the analysis with the assign-type-mismatch code selected and compares
// complete rendered lines, range and message included. The first test settles which assignments
// are compared with the declared type and in what order reports come. The second fixes the
// explanation added when a table does not fit a class, an intersection or a union. Both build
// their sources from shared class declarations, so the line numbers expected depend on how many
// lines those prefixes have.
struct AssignCase {
  std::string name;
  std::string source;
  std::vector<std::string> expected;
};

TEST(AssignTypeMismatch, ValuesAssignedToDeclaredVariables) {
  const std::string point = "---@class Point\n---@field x number\n---@field y number\n";
  // Ranges cover the assigned value, not the target, and the end column is exclusive: in `s = 2`
  // the value is 3:5-3:6. In `a, b = "ok", 5` the second value pairs with the second target, so
  // the report for `b` sits at 4:14. A scalar in the declaration itself is skipped, but a table
  // constructor there is compared.
  const std::vector<AssignCase> cases = {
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
      // Reports of several variables, gathered before their texts are written, keep each
      // its own name and declared type, and come variable by variable.
      {"wrong assignments to two declared variables in turn",
       "---@type string\nlocal s = \"a\"\n---@type number\nlocal n = 1\ns = 2\nn = \"x\"\ns = true\n",
       {"5:5-5:6: [assign-type-mismatch] cannot assign 'number' to 's' (expected 'string')",
        "7:5-7:9: [assign-type-mismatch] cannot assign 'true' to 's' (expected 'string')",
        "6:5-6:8: [assign-type-mismatch] cannot assign 'string' to 'n' (expected 'number')"}},
  };
  for (const AssignCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_fixture(c.source, {.codes = {"assign-type-mismatch"}}), c.expected);
  }
}

// The explanation lists what the table lacks or holds with another type, against the class,
// each member of an intersection, or the closest member of a union.
TEST(AssignTypeMismatch, ExplanationsOfTablesAgainstClasses) {
  const std::string pair = "---@class Pair\n---@field left number\n---@field right string\n";
  const std::string node = "---@class Node\n---@field me Node\n---@field value number\n";
  const std::string named = "---@class Named\n---@field name string\n";
  // Missing fields come before wrongly typed ones, and names within a list are sorted: `{ value =
  // "x", me = {} }` is reported with `me` first. "field" turns into "fields" from two names on.
  // For `Pair|Named`, `{ left = "a" }` has two faults against `Pair` (`right` missing, `left`
  // wrong) but one against `Named` (`name` missing), so `Named` is the closest member and supplies
  // the text.
  const std::vector<AssignCase> cases = {
      {"a missing field", pair + "---@type Pair\nlocal p = { left = 1 }\n",
       {"5:11-5:23: [assign-type-mismatch] cannot assign '{left: number}' to 'p' (expected 'Pair'); "
        "missing field: right"}},
      {"a later constructor with a wrong field", pair + "---@type Pair\nlocal p = { left = 1, right = \"r\" }\n"
       "p = { left = 2, right = 3 }\n",
       {"6:5-6:28: [assign-type-mismatch] cannot assign '{left: number, right: number}' to 'p' (expected 'Pair'); "
        "wrong type for field: 'right' (expected `string`, got `number`)"}},
      {"missing and wrong fields together", pair + "---@type Pair\nlocal p = { left = \"a\" }\n",
       {"5:11-5:25: [assign-type-mismatch] cannot assign '{left: string}' to 'p' (expected 'Pair'); "
        "missing field: right; wrong type for field: 'left' (expected `number`, got `string`)"}},
      // The inner table is compared with the same class while the outer one is: the outer
      // table's own list explains the report.
      {"a nested table compared with the same class", node + "---@type Node\nlocal n = { value = \"x\", me = {} }\n"
       "n.me.me = n\n",
       {"5:11-5:35: [assign-type-mismatch] cannot assign '{me: table, value: string}' to 'n' (expected 'Node'); "
        "wrong type for fields: 'me' (expected `Node`, got `table`), 'value' (expected `number`, got `string`)"}},
      {"an intersection joins its members' lists", pair + named + "---@type Pair & Named\nlocal b = { left = \"a\" }\n",
       {"7:11-7:25: [assign-type-mismatch] cannot assign '{left: string}' to 'b' (expected 'Pair & Named'); "
        "missing fields: name, right; wrong type for field: 'left' (expected `number`, got `string`)"}},
      {"a union takes its closest member", pair + named + "---@type Pair|Named\nlocal u = { left = \"a\" }\n",
       {"7:11-7:25: [assign-type-mismatch] cannot assign '{left: string}' to 'u' (expected 'Pair | Named'); "
        "missing field: name"}},
  };
  for (const AssignCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_fixture(c.source, {.codes = {"assign-type-mismatch"}}), c.expected);
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics
