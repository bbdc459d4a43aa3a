// The doc-field-no-class rule: a comment block ends at an empty line or at code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

struct DocFieldCase {
  const char* name;
  std::string source;
  std::vector<std::string> lines;
};

// The order inside a block does not matter: a class line below the field lines still covers them.
// An empty line or a statement between the two separates them.
TEST(DocFieldNoClass, FieldLinesNeedAClassLineInTheirBlock) {
  // The part shared by the expected lines; the cases put the range in front. `---@field a number`
  // has 18 bytes, so its range ends at column 19.
  const std::string message = ": [doc-field-no-class] @field without a preceding @class annotation";
  const std::vector<DocFieldCase> cases = {
      {"no class line",
       "---@field a number\n---@field b number\nlocal t = {}\n",
       {"1:1-1:19" + message, "2:1-2:19" + message}},
      {"an empty line ends the block", "---@class X\n\n---@field b number\nlocal u = {}\n", {"3:1-3:19" + message}},
      {"code ends the block", "---@class X\nlocal x = {}\n---@field b number\n", {"3:1-3:19" + message}},
      {"a bare enum line counts", "---@enum\n---@field c number\nlocal v = {}\n", {}},
      {"the spaced form counts", "--- @class Y\n--- @field d number\nlocal w = {}\n", {}},
      {"a class line after the fields counts", "---@field a number\n---@class Z\nlocal z = {}\n", {}},
      {"the end of the file reports", "---@field a number", {"1:1-1:19" + message}},
  };
  for (const DocFieldCase& c : cases) {
    testing::HarnessOptions options;
    options.codes = {"doc-field-no-class"};
    // The name is printed on failure, since the compared lines do not tell which case they belong
    // to.
    EXPECT_EQ(testing::run_fixture(c.source, options), c.lines) << c.name;
  }
}

// A `---@meta` line neither keeps the rule from running nor stands in for a class line.
TEST(DocFieldNoClass, RunsOnAnnotationOnlyFiles) {
  testing::HarnessOptions options;
  options.codes = {"doc-field-no-class"};
  // Checks just the number of reports: one for the single field line, with the code filter keeping
  // other rules' reports out of the count.
  EXPECT_EQ(testing::run_fixture("---@meta\n---@field a number\nlocal t = {}\n", options).size(), 1U);
}

}  // namespace
}  // namespace orvane::engine::diagnostics
