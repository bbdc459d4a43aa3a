// The type references of `@type` annotations, value type comments and inline `@as`
// comments go through the lowering, which reports names that name nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

// The lines are the complete expected output, positions included, so a report at the wrong comment
// fails as much as a missing one.
struct TypeReferenceCase {
  const char* name;
  std::string source;
  std::vector<std::string> lines;
};

// Uses the whole runner, since the names are reported by the lowering and not by a rule that could
// be called alone. The code filter drops whatever else the small sources give rise to.
std::vector<std::string> doc_name_lines(const std::string& source) { return testing::run_fixture(source, "undefined-doc-name"); }

// The report covers the whole comment and not just the unknown name: `---@type Nope` has 13 bytes
// and gives 1:1-1:14, and the inline cast runs from its opening dashes to behind its closing
// brackets.
TEST(DocTypeReferences, EachPlaceATypeIsWritten) {
  // The last two cases expect nothing: a class declared in the same file, the built-in names and a
  // generic name are known. `T` is declared above the function and has to be visible inside its
  // body.
  const std::vector<TypeReferenceCase> cases = {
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
  for (const TypeReferenceCase& c : cases) EXPECT_EQ(doc_name_lines(c.source), c.lines) << c.name;
}

// Statements and fields without a comment near them are not read: these sit at the edge of
// where a statement's or a field's type comment may be.
TEST(DocTypeReferences, TypeCommentsAtTheEdgesOfTheirStatement) {
  // A comment behind code belongs to what stands before it, even past a `;` or a comma, while one
  // on its own line belongs to what follows. An empty line cuts that second link, so the unknown
  // name there is not reported. Columns show which comment was taken: `local y = 1; ` is 13 bytes
  // long, so the comment behind it starts at column 14.
  const std::vector<TypeReferenceCase> cases = {
      {"behind a `;`", "local y = 1; ---@type Missing\n", {"1:14-1:30: [undefined-doc-name] undefined type 'Missing'"}},
      {"behind the second statement of a line",
       "local a = 1 local b = 2 ---@type Nope\n",
       {"1:25-1:38: [undefined-doc-name] undefined type 'Nope'"}},
      {"behind a value's comma", "local a, b = 1, ---@type Nope\n  2\n",
       {"1:17-1:30: [undefined-doc-name] undefined type 'Nope'"}},
      {"at the end of a text without a line break", "local z = 1 ---@type Last",
       {"1:13-1:26: [undefined-doc-name] undefined type 'Last'"}},
      {"above a statement whose neighbour above has a plain comment",
       "local n = 1 -- a note\nlocal m = 2 ---@type AfterNote\n",
       {"2:13-2:31: [undefined-doc-name] undefined type 'AfterNote'"}},
      {"a type line above an assignment", "x = 1\n---@type Above\ny = 2\n",
       {"2:1-2:15: [undefined-doc-name] undefined type 'Above'"}},
      {"a type line above a table field", "local t = {\n  ---@type Foo\n  a = nil,\n}\n",
       {"2:3-2:15: [undefined-doc-name] undefined type 'Foo'"}},
      {"above a field after a plain comment", "local t = {\n  a = 1, -- plain\n  ---@type Inner\n  b = 2,\n}\n",
       {"3:3-3:17: [undefined-doc-name] undefined type 'Inner'"}},
      {"behind a field's `;`", "local t = { a = 1 ; ---@type Semi\n b = 2 }\n",
       {"1:21-1:34: [undefined-doc-name] undefined type 'Semi'"}},
      {"a type line cut off by an empty line", "---@type Nope\n\nlocal x = 1\n", {}},
      // The comment search moves on through the text: each place still finds its own.
      {"statements and fields one after another among plain comments",
       "-- note\n---@type A1\nlocal a = 1\n-- one\n-- two\nlocal t = {\n  x = 1, ---@type A2\n  -- three\n"
       "  ---@type A3\n  y = 2,\n}\nlocal b = 2 ---@type A4\nlocal c = { z = 3 } -- four\n---@type A5\nc = t\n",
       {"2:1-2:12: [undefined-doc-name] undefined type 'A1'", "7:10-7:21: [undefined-doc-name] undefined type 'A2'",
        "9:3-9:14: [undefined-doc-name] undefined type 'A3'", "12:13-12:24: [undefined-doc-name] undefined type 'A4'",
        "14:1-14:12: [undefined-doc-name] undefined type 'A5'"}},
  };
  // The lists are compared in order, so in the long case the five names have to come out once each
  // and from top to bottom. A search that moved too far past a plain comment would lose one of
  // them.
  for (const TypeReferenceCase& c : cases) EXPECT_EQ(doc_name_lines(c.source), c.lines) << c.name;
}

TEST(DocTypeReferences, WithoutATypeLineTheStatementsFirstTenBytesCarryTheReport) {
  // Ten bytes from column 1 end at column 11. Columns count bytes, so in the second case the seven
  // bytes of `local x` and the two of the first é put the end at column 10. The third statement
  // has just 7 bytes and ends at column 8.
  const std::vector<TypeReferenceCase> cases = {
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
  for (const TypeReferenceCase& c : cases) EXPECT_EQ(doc_name_lines(c.source), c.lines) << c.name;
}

}  // namespace
}  // namespace orvane::engine::diagnostics
