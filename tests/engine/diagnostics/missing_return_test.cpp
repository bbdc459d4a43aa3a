// Bodies that can run off their end in functions annotated to return a value, and the
// range reported over the head of the definition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/missing_return.hpp"

namespace orvane::engine::diagnostics {
namespace {

struct MissingReturnCase {
  const char* name;
  const char* source;
  std::vector<std::string> lines;
};

TEST(MissingReturn, BodiesThatCanRunOffTheirEnd) {
  const std::vector<MissingReturnCase> cases = {
      {"an if without else", "---@return string\nlocal function f(c)\n  if c then return 'a' end\nend\n",
       {"2:1-3:21: [missing-return] function with return type annotation is missing a return statement"}},
      {"both branches return",
       "---@return string\nlocal function f(c)\n  if c then return 'a' else return 'b' end\nend\n", {}},
      {"ends in a noreturn call",
       "---@noreturn\nlocal function fail() error('x') end\n---@return string\nlocal function f(c)\n"
       "  if c then return 'a' end\n  fail()\nend\n",
       {}},
      {"an endless loop", "---@return string\nlocal function f()\n  while true do end\nend\n", {}},
      {"a loop that breaks", "---@return string\nlocal function f()\n  while true do break end\nend\n",
       {"2:1-3:22: [missing-return] function with return type annotation is missing a return statement"}},
      {"only optional returns", "---@return string?\nlocal function f()\nend\n", {}},
      {"no annotation", "local function f()\nend\n", {}},
      {"a long head is cut after 40 bytes",
       "---@return string\nlocal function a_function_with_a_rather_long_name(first, second)\nend\n",
       {"2:1-2:41: [missing-return] function with return type annotation is missing a return statement"}},
  };
  for (const MissingReturnCase& c : cases)
    EXPECT_EQ(testing::run_fixture(c.source, {.codes = {"missing-return"}}), c.lines) << c.name;
}

TEST(MissingReturn, HeadEndStaysOnACharacterAndInTheText) {
  // "é" takes bytes 39 and 40: the cut at 40 would split it.
  const std::string text = std::string(39, 'a') + "\xC3\xA9" + "bc";
  struct HeadCase {
    std::uint64_t start, end, expected;
  };
  const std::vector<HeadCase> cases = {
      {0, 43, 39},   // moved back onto the first byte of the character
      {1, 43, 41},   // the cut falls after the character
      {0, 20, 20},   // a short definition keeps its own end
      {30, 90, 43},  // never past the text
      {43, 43, 43},  // empty at the very end
  };
  for (const HeadCase& c : cases)
    EXPECT_EQ(definition_head_end(text, c.start, c.end), c.expected) << c.start << ".." << c.end;
}

}  // namespace
}  // namespace orvane::engine::diagnostics
