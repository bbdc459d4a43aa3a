// Comment-line tests, cast comments, field heads, class modifiers and description text.
#include "engine/annotations/comment_lines.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/description.hpp"

namespace orvane::engine::annotations {
namespace {

// Checks literal comment lines and description text against the exact answers expected from the
// annotation readers. Line tests answer yes or no, while parsers return an optional that stays
// empty when a required part is missing, so each parsed value is asserted present before its
// fields are read. The description cases first clean single lines and then join whole lists, where
// the difference between a dropped line and a blank one matters. The tests share no state and can
// run in any order.
TEST(CommentLines, TagAndLineTests) {
  EXPECT_TRUE(has_annotation_tag("---@class Foo", "class"));
  // The tag must be a whole word followed by more text: "classic" only starts with "class", and
  // the bare tag on the next line has nothing after it.
  EXPECT_FALSE(has_annotation_tag("---@classic Foo", "class"));
  EXPECT_FALSE(has_annotation_tag("---@class", "class"));
  EXPECT_TRUE(has_annotation_tag("---@field x ---@class y", "class"));
  EXPECT_TRUE(has_annotation_tag("---@class\tFoo", "class"));
  EXPECT_FALSE(has_annotation_tag("---class Foo", "class"));

  EXPECT_TRUE(is_annotation_line("--- @param x"));
  EXPECT_TRUE(is_annotation_line("---\t| 'a'"));
  EXPECT_FALSE(is_annotation_line("----@param"));
  // Three dashes with only blanks after them hold no annotation, so the line is refused like one
  // with the wrong dash count.
  EXPECT_FALSE(is_annotation_line("---   "));
  EXPECT_FALSE(is_annotation_line("--@param"));
  EXPECT_TRUE(is_alias_value_line("--- | 'a'"));
  EXPECT_FALSE(is_alias_value_line("---@alias A"));
}

TEST(CommentLines, CastComments) {
  EXPECT_TRUE(is_cast_comment("--[[@cast x string]]"));
  EXPECT_TRUE(is_cast_comment("--- @cast x string"));
  // A bare tag already counts as a cast comment, but parsing needs a variable and a type too, so a
  // yes here does not promise a parse.
  EXPECT_TRUE(is_cast_comment("---@cast"));
  EXPECT_FALSE(is_cast_comment("--@cast x string"));
  EXPECT_FALSE(is_cast_comment("---@castle x"));
  EXPECT_FALSE(is_cast_comment("---"));
  // The text ends right after the opener, so the test has to answer without reading on.
  EXPECT_FALSE(is_cast_comment("--[["));

  auto plus = parse_cast_comment("---@cast x +string");
  ASSERT_TRUE(plus);
  EXPECT_EQ(plus->variable, "x");
  // Sign is 1 for plus and 2 for minus, and the sign character is left out of the type text.
  EXPECT_EQ(plus->sign, 1);
  EXPECT_EQ(plus->type_text, "string");
  auto minus = parse_cast_comment("---@cast x -nil");
  ASSERT_TRUE(minus);
  EXPECT_EQ(minus->sign, 2);
  EXPECT_EQ(minus->type_text, "nil");
  EXPECT_FALSE(parse_cast_comment("---@cast x"));
  // What follows the double dash is a note, not a type, so this fails like the line with no type
  // at all.
  EXPECT_FALSE(parse_cast_comment("---@cast x -- note"));
  auto block = parse_cast_comment("--[[@cast x string]]");
  ASSERT_TRUE(block);
  EXPECT_EQ(block->type_text, "string");
}

TEST(CommentLines, FieldHeadsAndModifiers) {
  auto head = parse_field_head("private _cache table");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->name, "_cache");
  // The leading word is taken off as visibility 1, which makes the second word the name.
  EXPECT_EQ(head->visibility, 1);
  EXPECT_EQ(head->rest, "table");
  auto opt = parse_field_head("name? string");
  ASSERT_TRUE(opt);
  EXPECT_EQ(opt->name, "name");
  EXPECT_TRUE(opt->optional);
  EXPECT_FALSE(parse_field_head("name"));
  EXPECT_FALSE(parse_field_head("private"));
  EXPECT_FALSE(parse_field_head("private   "));
  // Angle brackets are refused in the name but accepted in the type, as the handlers case shows.
  EXPECT_FALSE(parse_field_head("Map<K> table"));
  auto handlers = parse_field_head("handlers table<string, fun()>");
  ASSERT_TRUE(handlers);
  EXPECT_EQ(handlers->name, "handlers");
  auto key = parse_field_head("[\"key\"] string");
  ASSERT_TRUE(key);
  // A bracketed key keeps its brackets and quotes as part of the name.
  EXPECT_EQ(key->name, "[\"key\"]");

  EXPECT_FALSE(has_type_syntax("[string]"));
  // A bar inside quotes belongs to a string literal; only the unquoted bar on the next line makes
  // a union.
  EXPECT_FALSE(has_type_syntax("\"a|b\""));
  EXPECT_TRUE(has_type_syntax("a|b"));
  EXPECT_EQ(strip_class_modifier("(exact) Foo : Bar"), "Foo : Bar");
  EXPECT_EQ(strip_class_modifier("  (partial)Foo"), "Foo");
  // An unknown word in parentheses leaves the text untouched, leading space included, whereas a
  // known modifier takes the blanks around it away.
  EXPECT_EQ(strip_class_modifier(" (exactly) Foo"), " (exactly) Foo");
}

TEST(Description, CleaningAndLinks) {
  const std::string manual(LUA_MANUAL_ADDRESS);
  struct Case {
    std::string line;
    // No value means the line is dropped; an empty string means a blank line that can still
    // separate paragraphs.
    std::optional<std::string> cleaned;
  };
  const std::string lua_link = "[format](command:extension.lua.doc?[\"en-us/51/manual.html/pdf-string.format\"])";
  // Kept text ends in two spaces, the Markdown hard line break. Manual links keep the part after
  // the last slash, and other command links shrink to their label.
  const Case cases[] = {
      {"See " + lua_link + " here", "See [format](" + manual + "pdf-string.format) here  "},
      {lua_link + " and " + lua_link, "[format](" + manual + "pdf-string.format) and [format](" + manual +
                                          "pdf-string.format)  "},
      {"  [open](command:other.thing)  ", std::nullopt},
      {"use [open](command:other.thing) now", "use open now  "},
      {"[x](command:extension.lua.doc?[\"noslash-here-at-all-padding\"]) y", "x y  "},
      {"---", std::nullopt},
      {" - - ", "- -  "},
      {" --- ", std::nullopt},
      {"", ""},
      {"   ", ""},
      {"plain text", "plain text  "},
      {"\t plain  text\t ", "plain  text  "},
      {"broken ](command: link", "broken ](command: link  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(clean_description_line(c.line), c.cleaned);
  }
  std::vector<std::string> lines{"First", "Second"};
  EXPECT_EQ(description_from_doc_lines(lines), "First  \nSecond");
  std::vector<std::string> paragraphs{"a", "", "b", "----"};
  // The blank line survives between a and b, the dashes vanish, and the last kept line loses its
  // two trailing spaces.
  EXPECT_EQ(description_from_doc_lines(paragraphs), "a  \n\nb");
  std::vector<std::string> blank_first{"", "a", "b"};
  EXPECT_EQ(description_from_doc_lines(blank_first), "a  \nb");
  std::vector<std::string> none{"---", ""};
  EXPECT_EQ(description_from_doc_lines(none), std::nullopt);
}

TEST(Description, SmallReaders) {
  EXPECT_TRUE(is_return_annotation_line("---@return string"));
  EXPECT_TRUE(is_return_annotation_line("--- @return string"));
  EXPECT_TRUE(is_return_annotation_line("--- | (nil, string)"));
  EXPECT_FALSE(is_return_annotation_line("---   "));
  EXPECT_FALSE(is_return_annotation_line("---@param x"));

  auto count = event_payload_param_from_pair("count??", std::string_view("number"));
  ASSERT_TRUE(count);
  EXPECT_EQ(count->name, "count");
  EXPECT_TRUE(count->nilable);
  EXPECT_EQ(count->type_name, "number");
  EXPECT_FALSE(event_payload_param_from_pair("??", std::string_view("number")));
  EXPECT_FALSE(event_payload_param_from_pair("a", std::nullopt));
  EXPECT_FALSE(event_payload_param_from_pair("a", std::string_view("")));

  std::vector<AnnotationType> returns{parse_annotation_type("string"), parse_annotation_type("self<T>"),
                                      parse_annotation_type("self")};
  auto args = self_return_type_arguments(returns);
  ASSERT_TRUE(args);
  ASSERT_EQ(args->size(), 1u);
  EXPECT_EQ((*args)[0].to_text(), "T");
  std::vector<AnnotationType> plain{parse_annotation_type("string")};
  EXPECT_FALSE(self_return_type_arguments(plain));
  std::vector<AnnotationType> bare{parse_annotation_type("self")};
  // A bare self gives a present but empty list, unlike returns without self, which give no list.
  EXPECT_EQ(self_return_type_arguments(bare), std::vector<AnnotationType>{});
}

}  // namespace
}  // namespace orvane::engine::annotations
