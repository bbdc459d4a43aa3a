// Locals and local functions that the file never reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

// The code depends on what the local holds: a function, whether declared with `local function` or
// assigned as a value, gives unused-function, and anything else gives unused-local. The range
// covers the name only. A call from inside its own body is enough to keep `loop` quiet, and
// parameters, loop variables, globals and names starting with an underscore give no report.
TEST(UnusedLocal, LocalsNobodyReads) {
  const struct {
    const char* name;
    const char* source;
    std::vector<std::string> lines;
  } cases[] = {
      {"assigned once, never read", "local x = 1\n", {"1:7-1:8: [unused-local] unused local 'x'"}},
      {"the second of two names", "local a, b = 1, 2\nprint(a)\n", {"1:10-1:11: [unused-local] unused local 'b'"}},
      {"read later", "local x = 1\nprint(x)\n", {}},
      {"an underscore name", "local _x = 1\n", {}},
      {"a local function never called", "local function helper() end\n",
       {"1:16-1:22: [unused-function] unused function 'helper'"}},
      {"a local assigned a function", "local helper = function() end\n",
       {"1:7-1:13: [unused-function] unused function 'helper'"}},
      {"a local function calling itself", "local function loop(n) if n > 0 then loop(n - 1) end end\n", {}},
      {"a parameter never read", "local function f(unused) end\nf()\n", {}},
      {"a loop variable never read", "for i = 1, 3 do end\nfor k, v in pairs({}) do end\n", {}},
      {"a global", "value = 1\nfunction global_fn() end\n", {}},
      {"a declaration without value", "local pending\n", {"1:7-1:14: [unused-local] unused local 'pending'"}},
  };
  // Both codes are enabled for every row, so a row also shows that the other code is not reported
  // for the same name.
  for (const auto& c : cases)
    EXPECT_EQ(testing::run_fixture(c.source, {.codes = {"unused-local", "unused-function"}}), c.lines) << c.name;
}

}  // namespace
}  // namespace orvane::engine::diagnostics
