// Type text inside annotation lines: type ends, comment markers, name lists and return forms.
#include "engine/annotations/type_text.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/type_dump.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::dump;

// Checks how type text is cut out of an annotation line and then parsed. The first two tests cover
// where a type, a comment or a description begins and ends; the later ones cover the name lists,
// type lists and return forms that rest on such cuts. Parsed types are compared through their dump
// text, which makes the variant visible and not just the spelling.
TEST(TypeText, TypeExpressionEnd) {
  struct Case {
    const char* text;
    const char* type;
  };
  // A space ends the type unless an operator such as `|` or `&`, an open bracket or quote, or a
  // function's return part carries it on. A top-level comma ends `A, B` at `A`, yet the returns of
  // `fun(a: T, b: U): R, S desc` run on to `S`.
  const Case cases[] = {
      {"string the value", "string"},
      {"string | nil the value", "string | nil"},
      {"string|  nil", "string|  nil"},
      {"table<string, number> map", "table<string, number>"},
      {"fun(a: T, b: U): R, S desc", "fun(a: T, b: U): R, S"},
      {"fun(a) : R x", "fun(a) : R"},
      {"A, B", "A"},
      {"keyof Foo bar", "keyof Foo"},
      {"async fun(): T x", "async fun(): T"},
      {"\"a b\" c", "\"a b\""},
      {"A |B rest", "A |B"},
      {"A & B rest", "A & B"},
      {"{ a: x, b: y } rest", "{ a: x, b: y }"},
      {"(string, number) rest", "(string, number)"},
      {"", ""},
      {"T\xC2\xA0next", "T"},  // U+00A0 is white space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view t = c.text;
    // The function returns a byte offset, so the prefix up to it is the type: 6 for `string the
    // value`, and 1 for the `T` before the two-byte U+00A0.
    EXPECT_EQ(t.substr(0, find_type_expression_end(t)), c.type);
  }
}

TEST(TypeText, TakeTypeAndComments) {
  // Text that is nothing but a comment leaves an empty type, not a failure.
  EXPECT_EQ(take_type_expression("-- comment"), "");
  EXPECT_EQ(take_type_expression("T @ description"), "T");
  // Without white space before it, `@` stays part of the type.
  EXPECT_EQ(take_type_expression("T@x"), "T@x");
  EXPECT_EQ(take_type_expression("T # note"), "T");
  EXPECT_EQ(take_type_expression("string|nil the value"), "string|nil");
  EXPECT_EQ(take_type_expression("fun(a: T): R desc"), "fun(a: T): R");
  EXPECT_EQ(take_type_expression("A | B # note"), "A | B");
  // A `#` inside quotes is type text and opens no comment.
  EXPECT_EQ(take_type_expression("\"#x\" y"), "\"#x\"");

  // The flag decides whether `@` counts as a marker. Even with it set, an `@` at the very start is
  // not found; `#` is found with the flag off too.
  EXPECT_EQ(find_comment_start("a @b", true), 2u);
  EXPECT_FALSE(find_comment_start("a @b", false));
  EXPECT_FALSE(find_comment_start("@b", true));
  EXPECT_FALSE(find_comment_start("a\v@b", true));  // a vertical tab does not open a description
  EXPECT_FALSE(find_comment_start("'#' \"#\"", true));
  EXPECT_EQ(find_comment_start("x # y", false), 2u);

  using V = std::vector<std::string_view>;
  EXPECT_EQ(words_before_comment("  a  b # c d"), (V{"a", "b"}));
  EXPECT_EQ(cut_before_description("string name @ desc"), "string name");
  // An `@` inside brackets opens no description, so nothing is cut here.
  EXPECT_EQ(cut_before_description("fun(a @ b) x"), "fun(a @ b) x");
  EXPECT_EQ(cut_before_description("T@x  "), "T@x");
  EXPECT_EQ(description_text("  @ the text "), "the text");
  // A marker with no text after it gives no description, not an empty one.
  EXPECT_EQ(description_text("#"), std::nullopt);
  EXPECT_EQ(leading_identifier("  name rest"), "name");
  // Bytes beyond ASCII are accepted in a name; the expected value is a whole two-letter-accented
  // word in UTF-8.
  EXPECT_EQ(leading_identifier("\xC3\xA9t\xC3\xA9 x"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(leading_identifier("1abc"), std::nullopt);
  // The whole word has to be a name: `a-b` is refused, not shortened to `a`.
  EXPECT_EQ(leading_identifier("a-b"), std::nullopt);
  EXPECT_EQ(leading_identifier("   "), std::nullopt);
}

TEST(TypeText, NameLists) {
  // Renders each item as `(name|type)`. The bar appears whenever type text is present, even if
  // empty, which tells `T:` as `(T|)` from a bare `K` as `(K)`.
  auto items = [](std::string_view text) {
    std::string out;
    for (const NameItem& i : split_annotation_words(text)) {
      out += "(" + std::string(i.name);
      if (i.type_text) out += "|" + std::string(*i.type_text);
      out += ")";
    }
    return out;
  };
  EXPECT_EQ(items("T: Base, K"), "(T|Base)(K)");
  EXPECT_EQ(items("T:"), "(T|)");
  // In a name list the comma after `A` starts a new item, unlike in the type lists below, where a
  // function keeps the return types after its commas.
  EXPECT_EQ(items("T: fun(): A, B"), "(T|fun(): A)(B)");
  EXPECT_EQ(items("a: number, b: string -- note"), "(a|number)(b|string)");
  EXPECT_EQ(items("-- nothing"), "");
  EXPECT_EQ(items("a b c"), "(a)");
  // An empty first item ends the reading, so the `a` after it is not returned.
  EXPECT_EQ(items(", a"), "");
}

TEST(TypeText, TypeLists) {
  auto list = [](std::string_view text) { return testing::dump_list(parse_annotation_type_list(text)); };
  EXPECT_EQ(list("string, number"), "S(string), S(number)");
  EXPECT_EQ(list("string"), "S(string)");
  EXPECT_EQ(list("string,"), "S(string)");
  EXPECT_EQ(list("A, B # comment, C"), "S(A), S(B)");
  // One function with three returns, not three list entries.
  EXPECT_EQ(list("fun(): A, B, C"), "F(;S(A), S(B), S(C))");
  EXPECT_EQ(list("-- x"), "");
  EXPECT_EQ(list(""), "");
}

TEST(TypeText, ReturnForms) {
  auto list = parse_return_list("boolean ok, string? err @ reason");
  // Fatal assertions here and on the size, because the lines below dereference the list and index
  // into it.
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].name, "ok");
  EXPECT_EQ(dump((*list)[1].typ), "U[S(string), S(nil)]");
  EXPECT_EQ((*list)[1].name, "err");
  EXPECT_EQ((*list)[1].description, "reason");
  // A single entry is not a list and gives no value; an empty entry between commas, as on the next
  // line, rejects the whole text.
  EXPECT_FALSE(parse_return_list("boolean ok"));
  EXPECT_FALSE(parse_return_list("boolean, , x"));
  // Names stay with their own types; only the last entry takes the description.
  list = parse_return_list("number, string s, boolean @ last");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ(dump((*list)[0].typ) + dump((*list)[1].typ) + dump((*list)[2].typ), "S(number)S(string)S(boolean)");
  EXPECT_EQ((*list)[0].name, std::nullopt);
  EXPECT_EQ((*list)[1].name, "s");
  EXPECT_EQ((*list)[2].name, std::nullopt);
  EXPECT_EQ((*list)[0].description, std::nullopt);
  EXPECT_EQ((*list)[1].description, std::nullopt);
  EXPECT_EQ((*list)[2].description, "last");

  struct Case {
    const char* text;
    // Matters for a group of one followed by a word. `(string) label` is the type `string` named
    // `label` when false, and a one-position tuple described as `label` when true.
    bool group_is_tuple;
    const char* type;
    const char* name;  // "" for none
    const char* description;
  };
  // Unparsable input still yields a type: a lone `(` comes back as a simple type with that text,
  // and empty text as a simple type with none.
  const Case cases[] = {
      {"string name the name", false, "S(string)", "name", "the name"},
      {"string ...", false, "VA(S(string))", "", ""},
      {"string ... more", false, "VA(S(string))", "", ""},
      {"(string, number)", false, "Tup(S(string), S(number))", "", ""},
      {"(string) | (nil, string) @ on failure", false, "U[Tup(S(string)), Tup(S(nil), S(string))@on failure]", "",
       ""},
      {"(string) label", false, "S(string)", "label", ""},
      {"(string) label", true, "Tup(S(string))@label", "", ""},
      {"(string)", false, "Tup(S(string))", "", ""},
      {"number count @ how many", false, "S(number)", "count", "how many"},
      {"number @", false, "S(number)", "", ""},
      {"(", false, "S(()", "", ""},
      {"", false, "S()", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ReturnAnnotation r = parse_return_annotation(c.text, c.group_is_tuple);
    EXPECT_EQ(dump(r.typ), c.type);
    EXPECT_EQ(r.name.value_or(""), c.name);
    // Absent and empty compare alike here because both become an empty string.
    EXPECT_EQ(r.description.value_or(""), c.description);
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
