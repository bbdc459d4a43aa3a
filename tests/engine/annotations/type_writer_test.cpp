// Writing annotation types as text, and what reads back unchanged.
#include "engine/annotations/type_writer.hpp"

#include <gtest/gtest.h>

namespace orvane::engine::annotations {
namespace {

// Checks the text that to_text gives for annotation types. Parsed inputs show which spellings are
// normalised, values built by hand reach shapes such as a union with no members, and the last test
// requires text already in written form to survive parsing and writing unchanged.
TEST(TypeWriter, WrittenForms) {
  struct Case {
    const char* parsed;
    const char* written;
  };
  // A union of nil and one other type is written with `?`, whichever comes first, but three
  // members stay spelled out. Parentheses are kept where a suffix would otherwise bind to the
  // wrong part: `(A | B)[]` needs them, `(fun(): A) | B` loses them. Some forms are not kept:
  // `async` and backticks are dropped, and `b?: string` in a table becomes `b: string?`.
  const Case cases[] = {
      {"string | nil", "string?"},
      {"nil|fun(): T", "(fun(): T)?"},
      {"A | B | nil", "A | B | nil"},
      {"(A | B)[]", "(A | B)[]"},
      {"string?[]", "string?[]"},
      {"(fun(): T)[]", "(fun(): T)[]"},
      {"(A & B)[]", "(A & B)[]"},
      {"keyof T[]", "keyof T[]"},
      {"A | B!", "A | B!"},
      {"{a: number, b?: string}", "{a: number, b: string?}"},
      {"{[string]: number, n: integer}", "table<string, number> & {n: integer}"},
      {"[A, B]", "{[1]: A, [2]: B}"},
      {"fun(a: number, ...): boolean, string", "fun(a: number, ...): boolean, string"},
      {"fun(a, ...)", "fun(a: any, ...)"},
      {"fun(...string)", "fun(...: string)"},
      {"async fun(): T", "fun(): T"},
      {"`T`", "T"},
      {"``T``", "T"},
      {"(string name, number)", "(string name, number)"},
      {"&...T", "& ...T"},
      {"(fun(): A) | B", "fun(): A | B"},
      {"Foo<>", "Foo<>"},
      {"T[K]", "T[K]"},
      {"...string", "...string"},
      {"nil | nil", "nil | nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parsed);
    EXPECT_EQ(parse_annotation_type(c.parsed).to_text(), c.written);
  }
}

TEST(TypeWriter, HandBuiltValues) {
  // A union of one is written as its member, without any operator.
  EXPECT_EQ(AnnotationType::union_of({AnnotationType::simple("A")}).to_text(), "A");
  EXPECT_EQ(AnnotationType::union_of({}).to_text(), "");
  EXPECT_EQ(AnnotationType::intersection({}).to_text(), "");
  EXPECT_EQ(AnnotationType::parameterized("name", {}).to_text(), "name<>");
  EXPECT_EQ(AnnotationType::backtick(AnnotationType::backtick(AnnotationType::simple("T"))).to_text(), "T");
  EXPECT_EQ(AnnotationType(ty::TableLiteral{}).to_text(), "{}");

  ty::Fun f;
  f.is_vararg = true;
  // The parameter named `...` carries the vararg's type, so `...` is written once even though
  // is_vararg is set too. The last member, `ignored`, does not reach the text.
  f.params.push_back({"...", AnnotationType::simple("number"), false, std::string("ignored")});
  EXPECT_EQ(AnnotationType(f).to_text(), "fun(...: number)");

  ty::Tuple t;
  t.positions.push_back({parse_annotation_type("fun(): T"), std::string("cb")});
  t.positions.push_back({AnnotationType::simple("number"), std::nullopt});
  // The description is written after the closing parenthesis with a space and no `@`.
  t.description = "on failure";
  EXPECT_EQ(AnnotationType(t).to_text(), "(fun(): T cb, number) on failure");

  EXPECT_TRUE(is_optional_pair(std::vector{AnnotationType::simple("nil"), AnnotationType::simple("x")}));
  // Exactly one of the two members may be nil, which is why `nil | nil` above is written in full.
  EXPECT_FALSE(is_optional_pair(std::vector{AnnotationType::simple("nil"), AnnotationType::simple("nil")}));
  EXPECT_FALSE(is_optional_pair(std::vector{AnnotationType::simple("nil")}));
}

TEST(TypeWriter, RoundTrips) {
  // Texts already in written form read back to the same value and text.
  const char* texts[] = {
      "string?", "A | B | C", "table<string, number>", "fun(a: number, b?: string, ...): boolean",
      "{a: number, [1]: string}", "(string name, number)", "T[K]", "keyof Foo", "...string",
      "A & B", "Foo<Bar<Baz>>[]", "fun(): A | B",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    AnnotationType once = parse_annotation_type(text);
    EXPECT_EQ(once.to_text(), text);
    // Equal text alone would not show that the parsed value is the same, so the values are
    // compared as well.
    EXPECT_EQ(parse_annotation_type(once.to_text()), once);
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
