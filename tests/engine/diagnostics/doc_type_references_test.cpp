// The type references of `@type` annotations, value type comments and inline `@as`
// comments go through the lowering, which reports names that name nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

struct Case {
  const char* name;
  std::string source;
  std::vector<std::string> lines;
};

std::vector<std::string> doc_name_lines(const std::string& source) { return testing::run_fixture(source, "undefined-doc-name"); }

TEST(DocTypeReferences, EachPlaceATypeIsWritten) {
  const std::vector<Case> cases = {
      {"a type line above the statement",
       "---@type Nope\nlocal x = 1\n",
       {"1:1-1:14: [undefined-doc-name] undefined type 'Nope'"}},
      {"a type line above further doc lines",
       "local a = 1 -- note\n---@type Nope\n---A local.\n---@deprecated\nlocal x = 1\n",
       {"2:1-2:14: [undefined-doc-name] undefined type 'Nope'"}},
      {"a value's type comment",
       "local y = 1 ---@type Missing\n",
       {"1:13-1:29: [undefined-doc-name] undefined type 'Missing'"}},
      {"a trailing comment of a declaration without values",
       "local z ---@type Gone\n",
       {"1:9-1:22: [undefined-doc-name] undefined type 'Gone'"}},
      {"an inline cast",
       "local w = nil --[[@as Unknown]]\n",
       {"1:15-1:32: [undefined-doc-name] undefined type 'Unknown'"}},
      {"a table field's type comment",
       "local t = {\n  a = nil, ---@type Foo\n}\n",
       {"2:12-2:24: [undefined-doc-name] undefined type 'Foo'"}},
      {"known names", "---@class K\n---@type K\nlocal k = {}\n---@type string|number\nlocal s\n", {}},
      {"a generic name of the enclosing function",
       "---@generic T\n---@param x T\n---@return T\nlocal function f(x)\n  local y = x ---@type T\n  return y\nend\n",
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(doc_name_lines(c.source), c.lines) << c.name;
}

TEST(DocTypeReferences, WithoutATypeLineTheStatementsFirstTenBytesCarryTheReport) {
  const std::vector<Case> cases = {
      {"ten bytes of the statement",
       "---\t@type Nope\nlocal abcdef = 1\n",
       {"2:1-2:11: [undefined-doc-name] undefined type 'Nope'"}},
      // "local xéé": byte 10 is inside the second é, so the range stops before it.
      {"back to a character boundary",
       "---\t@type Nope\nlocal xéé = 1\n",
       {"2:1-2:10: [undefined-doc-name] undefined type 'Nope'"}},
      {"not past the end of the text",
       "---\t@type Nope\nlocal a",
       {"2:1-2:8: [undefined-doc-name] undefined type 'Nope'"}},
  };
  for (const Case& c : cases) EXPECT_EQ(doc_name_lines(c.source), c.lines) << c.name;
}

}  // namespace
}  // namespace orvane::engine::diagnostics
