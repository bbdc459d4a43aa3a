// The text rules of hover: documentation joins, a header's own name, the type words.
#include "engine/analysis/queries/hover_words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::engine::analysis::queries {
namespace {

TEST(JoinDocs, BothOneOrNone) {
  EXPECT_EQ(join_docs("a", "b"), "a\n\nb");
  EXPECT_EQ(join_docs("a", std::nullopt), "a");
  EXPECT_EQ(join_docs(std::nullopt, "b"), "b");
  EXPECT_EQ(join_docs(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(join_docs("", ""), "\n\n");
}

TEST(HoverHeaderOwnName, LabelsAndRuns) {
  struct Case {
    const char* text;
    const char* name;  // nullptr: none
  };
  const Case cases[] = {
      {"(class) Foo.Bar {\n  x: number\n}", "Foo.Bar"},
      {"(enum key) my-enum", "my-enum"},
      {"(enum) Color", "Color"},
      {"(alias) Pair<K, V> = table", "Pair"},
      {"(field) Foo: Bar", nullptr},
      {"(class)Foo", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> name = hover_header_own_name(c.text);
    if (!c.name) {
      EXPECT_FALSE(name) << c.text;
      continue;
    }
    EXPECT_EQ(name, c.name) << c.text;
  }
}

TEST(HoverTypeWords, RunsOutsideLiterals) {
  struct Case {
    const char* text;
    std::vector<std::string_view> words;
  };
  const Case cases[] = {
      {"(field) x: Foo.Bar | nil", {"field", "x", "Foo.Bar", "nil"}},
      {"Foo. bar", {"Foo", "bar"}},
      {"x: \"Quoted Name\" | Real", {"x", "Real"}},
      {"x: \"esc \\\" Still\" | After", {"x", "After"}},
      {"1abc _under a1 .dot", {"_under", "a1"}},
      {"fun(a: T[]): table<K, V>", {"fun", "a", "T", "table", "K", "V"}},
      {"\"unclosed Word", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(hover_type_words(c.text), c.words) << c.text;
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
