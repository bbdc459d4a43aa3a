// Joining type texts: which texts get parentheses, and the nesting scan behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/queries/join_with_comma.hpp"

namespace orvane::engine::analysis::queries {
namespace {

TEST(JoinWithComma, WrapsOnlyWhatWouldReadAsMoreThanOneItem) {
  struct Case {
    std::vector<std::string> texts;
    std::string joined;
  };
  const Case cases[] = {
      {{}, ""},
      {{"string"}, "string"},
      // One text is never wrapped, whatever it holds.
      {{"fun(a, b):number, string"}, "fun(a, b):number, string"},
      {{"fun():number", "string"}, "(fun():number), string"},
      {{"string", "fun():number"}, "string, fun():number"},
      {{"fun(a, b)", "number"}, "fun(a, b), number"},
      {{"number", "a, b"}, "number, (a, b)"},
      {{"table<string, number>", "\"a,b\"", "{ x: number, y: string }"}, "table<string, number>, \"a,b\", { x: number, y: string }"},
      // A return only counts right after the outermost ")".
      {{"fun(cb: fun():number)", "x"}, "fun(cb: fun():number), x"},
      {{"(a) :b", "x"}, "(a) :b, x"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_with_comma(c.texts), c.joined) << c.joined;
}

TEST(JoinWithComma, NestingFlags) {
  struct Case {
    const char* text;
    bool comma;
    bool ret;
  };
  const Case cases[] = {
      {"a, b", true, false},
      {"\"a, b\"", false, false},
      {"\"(\", x", true, false},
      {"fun():x", false, true},
      {"fun(): x", false, true},
      {"fun() :x", false, false},
      // A stray closer never takes the depth below zero.
      {"), a", true, false},
      {"):a", false, false},
      {"<a, b>", false, false},
  };
  for (const Case& c : cases) {
    const TextNesting flags = text_nesting_flags(c.text);
    EXPECT_EQ(flags.top_level_comma, c.comma) << c.text;
    EXPECT_EQ(flags.top_level_return, c.ret) << c.text;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
