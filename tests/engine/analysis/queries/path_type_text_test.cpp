// The comparison form of type texts: which texts must come out equal, and what is left alone.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/queries/path_type_text.hpp"

namespace orvane::engine::analysis::queries {
namespace {

TEST(PathTypeText, CanonicalForms) {
  struct Case {
    std::string text;
    std::string canonical;
  };
  const Case cases[] = {
      {"string | number", "number | string"},
      {"number | string", "number | string"},
      {"string? | number", "number | string | nil"},
      {"nil | string", "string?"},
      {"nil | nil", "nil"},
      {"string | string", "string"},
      {"string?", "string?"},
      {"nil", "nil"},
      {"?", "?"},
      {"string[] | table", "string[]"},
      {"table<string, number> | table | nil", "table<string, number>?"},
      {"table | number", "number | table"},
      {"(string)", "string"},
      {"((a))", "a"},
      {"(string | nil)[]", "(string?)[]"},
      {"(b | a)[]", "(a | b)[]"},
      {"table<string, a | b>", "table<string, a | b>"},
      {"table<string, b | a> | x", "table<string, b | a> | x"},
      {"fun(a: (string)): (b | a)", "fun(a: (string)): (b | a)"},
      {"b | fun(x: a)", "b | fun(x: a)"},
      // An unmatched "(" keeps the rest of the text as written, the union split still runs.
      {"b | (a | c", "(a | c | b"},
      {"", ""},
      // Table shapes collapse at the top level, nested ones with them.
      {"{ a: number } | { b: { c: string } }", "{\xE2\x80\xA6}"},
      {"{ a: { b: number } }[]", "{\xE2\x80\xA6}[]"},
      {"{ a: number", "{\xE2\x80\xA6}"},
      {"x } | y", "x } | y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_type_text(c.text), c.canonical) << c.text;
  }
}

TEST(PathTypeText, NormalizeLeavesShapesAlone) {
  EXPECT_EQ(normalize_path_type_text("{ b: number } | { a: string }"), "{ a: string } | { b: number }");
  EXPECT_EQ(normalize_path_type_text("{ x: b | a }"), "{ x: b | a }");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
