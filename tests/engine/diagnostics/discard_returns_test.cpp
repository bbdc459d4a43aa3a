// Results of `---@nodiscard` functions dropped by a call statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

// Pairs the one reported use, a bare call statement, with uses that consume the result and with a
// dropped result of a function that lacks the tag.
TEST(DiscardReturns, DroppedResultsOfNodiscardFunctions) {
  const std::string decl = "---@nodiscard\n---@return number\nlocal function make() return 1 end\n";
  const struct {
    const char* name;
    std::string source;
    std::vector<std::string> lines;
  } cases[] = {
      {"a call statement", decl + "make()\n", {"4:1-4:7: [discard-returns] return value of 'make' must be used"}},
      {"assigned to a local", decl + "local x = make()\n", {}},
      {"passed on", decl + "print(make())\n", {}},
      {"a plain function", "local function g() return 1 end\ng()\n", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(testing::run_fixture(c.source, {.codes = {"discard-returns"}}), c.lines) << c.name;
}

}  // namespace
}  // namespace orvane::engine::diagnostics
