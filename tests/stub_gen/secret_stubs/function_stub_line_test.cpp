// Function definition lines of stub files and the stub file line model.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "stub_gen/secret_stubs/function_stub_line.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace secret_function_line_t {

// Checks the two readers that stub rewriting rests on: one takes a name and parameters from a
// definition line, the other splits a file into lines and notes whether the last one was ended.
// Both give no value for input they can't accept, such as invalid UTF-8, instead of a partial
// result.
TEST(FunctionStubLine, NamesAndParameters) {
  using Params = std::vector<std::string>;
  // The name must follow "function " directly and run unbroken to the parenthesis. Empty
  // parameters are dropped, so "( , a,, )" gives just a, and a missing closing parenthesis is
  // accepted.
  const struct {
    const char* line;
    std::optional<FunctionStubLine> expected;
  } cases[] = {
      {"function Foo.Bar(a, b) end", FunctionStubLine{"Foo.Bar", Params{"a", "b"}}},
      {"function Frame:Method(self, ...)", FunctionStubLine{"Frame:Method", Params{"self", "..."}}},
      {"function f()", FunctionStubLine{"f", {}}},
      {"function f( , a,, )", FunctionStubLine{"f", Params{"a"}}},
      {"function f(a, b", FunctionStubLine{"f", Params{"a", "b"}}},
      {"function caf\xc3\xa9_2(x) end", FunctionStubLine{"caf\xc3\xa9_2", Params{"x"}}},
      {"local function f()", std::nullopt},
      {"  function f()", std::nullopt},
      {"function(a)", std::nullopt},
      {"function f (a)", std::nullopt},
      {"function f", std::nullopt},
      {"function my-f()", std::nullopt},
      {"function (x)", std::nullopt},
      {"function \xff(x)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_function_stub_line(c.line), c.expected) << c.line;
}

// A carriage return is removed only as part of a line end. The one inside "two\rx" stays, and so
// does the one after the last "two", which no line feed follows.
TEST(FunctionStubLine, FileLinesKeepALoneCarriageReturnAndNoExtraLastLine) {
  test::TempDir dir;
  const auto crlf = read_stub_file_lines(dir.write("a.lua", "one\r\ntwo\rx\r\n"));
  ASSERT_TRUE(crlf);
  EXPECT_EQ(crlf->lines, (std::vector<std::string>{"one", "two\rx"}));
  EXPECT_TRUE(crlf->final_line_end);
  const auto open = read_stub_file_lines(dir.write("b.lua", "one\n\ntwo\r"));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->lines, (std::vector<std::string>{"one", "", "two\r"}));
  EXPECT_FALSE(open->final_line_end);
  EXPECT_FALSE(read_stub_file_lines(dir.write("c.lua", "bad \xff byte")));
  EXPECT_FALSE(read_stub_file_lines(dir.path() / "missing.lua"));
}

}  // namespace secret_function_line_t
}  // namespace orvane::stub_gen
