// Overload lines inserted above a function's definition in a stub text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "stub_gen/wiki/overload_insertion.hpp"

namespace orvane::stub_gen {
namespace {

using InsertedLines = std::vector<std::string>;

// Checks by table how overload lines are placed above a function in a stub text. A case holds the
// text, the function name, the lines offered and the full text expected, where no value means that
// the name has no definition, which differs from getting the text back unchanged.
// insert_stub_overloads runs the whole edit, and the second test calls is_new_overload, the test
// for keeping a single line, directly.
struct InsertionCase {
  std::string label;
  std::string text;
  std::string name;
  InsertedLines overloads;
  std::optional<std::string> expected;
};

// Finding the definition is strict: a local function, an indented one and the longer name FooBar
// all miss, and with two definitions the first is used. New lines go directly above it, after the
// comment already there.
TEST(OverloadInsertion, InsertsAboveTheDefinition) {
  const std::string def = "---@param unit string\n---@param index number\nfunction Foo(unit, index) end\n";
  // A line is dropped if its parameter names equal those of the definition; types, a leading self
  // and optional marks do not count. Commas split only at the outer level, so the overload with cb
  // and n has two names and is dropped, while the one with t is kept. A vararg never matches. A
  // line without a parameter list has no names, which equals a function without parameters.
  // Repeats are looked for just in the function's own comment, so the x line above Bar does not
  // stop a second one above Foo.
  const std::vector<InsertionCase> cases{
      {"no definition", "local function Foo(a) end\n  function Foo(a) end\nfunction FooBar(a) end\n", "Foo",
       {"---@overload fun(): string"}, std::nullopt},
      {"same names as the definition", def, "Foo", {"---@overload fun(unit: string, index: number): string"}, def},
      {"fewer names", def, "Foo", {"---@overload fun(unit: string): string"},
       "---@param unit string\n---@param index number\n---@overload fun(unit: string): string\n"
       "function Foo(unit, index) end\n"},
      {"self and optional marks", "function Foo(unit) end", "Foo", {"---@overload fun(self, unit?: string)"},
       "function Foo(unit) end"},
      {"a vararg never matches", "function Foo(a, ...) end", "Foo", {"---@overload fun(a: string, ...: any)"},
       "---@overload fun(a: string, ...: any)\nfunction Foo(a, ...) end"},
      {"nested commas", "function Foo(cb, n) end", "Foo",
       {"---@overload fun(cb: fun(a: number, b: number), n: number)", "---@overload fun(t: table<string, number>)"},
       "---@overload fun(t: table<string, number>)\nfunction Foo(cb, n) end"},
      {"already in the comment, not elsewhere",
       "---@overload fun(x: number)\nfunction Bar() end\n---@overload fun(y: number)\nfunction Foo(a) end\n", "Foo",
       {"---@overload fun(x: number)", "---@overload fun(y: number)"},
       "---@overload fun(x: number)\nfunction Bar() end\n---@overload fun(y: number)\n---@overload fun(x: number)\n"
       "function Foo(a) end\n"},
      {"not an overload line", "---@param a any\nfunction Foo(a) end\nfunction Bar() end", "Foo",
       {"---@deprecated", "---@param a any"},
       "---@param a any\n---@deprecated\nfunction Foo(a) end\nfunction Bar() end"},
      {"not an overload line, no parameters", "function Foo() end", "Foo", {"---@deprecated"}, "function Foo() end"},
      {"line feeds replace CR LF", "-- x\r\n---@param a any\r\nfunction Foo(a) end\r\n", "Foo",
       {"---@overload fun()"}, "-- x\n---@param a any\n---@overload fun()\nfunction Foo(a) end\n"},
      {"rebuilt when nothing is added", "-- x\r\nfunction Foo(a) end", "Foo", {}, "-- x\nfunction Foo(a) end"},
      {"first definition only, dotted name", "function C_X.Get(a) end\nfunction C_X.Get(a, b) end\n", "C_X.Get",
       {"---@overload fun()"}, "---@overload fun()\nfunction C_X.Get(a) end\nfunction C_X.Get(a, b) end\n"},
      {"two-byte doc line is no comment", "--\nfunction Foo(a) end", "Foo", {"--"}, "--\n--\nfunction Foo(a) end"},
  };
  // Compares optionals, so an empty result and an unchanged text cannot pass for each other.
  for (const InsertionCase& c : cases) EXPECT_EQ(insert_stub_overloads(c.text, c.name, c.overloads), c.expected) << c.label;
}

TEST(OverloadInsertion, IsNewOverloadKeepTest) {
  const std::vector<std::string_view> lines{"---@overload fun(a: any)", "function Foo(a, b) end"};
  EXPECT_FALSE(is_new_overload("---@overload fun(a: any, b: any)", {"a", "b"}, lines, 0, 1));
  // Its one name differs from a and b, so it is refused just because the same line already stands
  // in the comment; the next check empties that range and the line becomes new.
  EXPECT_FALSE(is_new_overload("---@overload fun(a: any)", {"a", "b"}, lines, 0, 1));
  EXPECT_TRUE(is_new_overload("---@overload fun(a: any)", {"a", "b"}, lines, 1, 1));
  EXPECT_FALSE(is_new_overload("---@overload fun(", {}, lines, 1, 1)) << "no names equal no parameters";
  EXPECT_TRUE(is_new_overload("---@overload fun(a: (string", {"a", "b"}, lines, 1, 1)) << "unclosed group";
}

}  // namespace
}  // namespace orvane::stub_gen
