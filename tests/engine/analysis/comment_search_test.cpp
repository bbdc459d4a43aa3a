// Finding annotation lines by their text among the comments of a subtree.
#include <gtest/gtest.h>

#include "engine/analysis/comment_search.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis {
namespace {

TEST(CommentSearch, AnnotationLineMatches) {
  struct Case {
    const char* line;
    const char* tag;
    bool matches;
  };
  // One space between the dashes and the tag is accepted, two are not, and two dashes instead of
  // three never match. The tag is compared as a prefix, so "---@field x" also matches a line for
  // xyz.
  const Case cases[] = {
      {"---@param x string", "---@param", true},    {"--- @param x string", "---@param", true},
      {"---  @param x string", "---@param", false}, {"--@param x", "---@param", false},
      {"--- @class Foo", "---@class", true},        {"---@field xyz number", "---@field x", true},
      {"--- @field private x", "---@field private x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(annotation_line_matches(c.line, c.tag), c.matches) << c.line;
}

TEST(CommentSearch, WholeWords) {
  struct Case {
    const char* text;
    const char* word;
    bool found;
  };
  // A hit counts only when neither neighbour belongs to a word. Underscores and accented letters
  // do, while the em dash and the no-break space do not, so the bytes around a hit must be read as
  // whole UTF-8 characters. In "aself self" the first hit is rejected and the search goes on to
  // the second. An empty word is never found.
  const Case cases[] = {
      {"---@param self_x", "self", false}, {"---@param self x", "self", true}, {"self", "self", true},
      {"x self", "self", true},            {"aself self", "self", true},       {"aself selfb", "self", false},
      {"\xC3\xA9self", "self", false},     // an accented letter before it
      {"\xE2\x80\x94self", "self", true},  // an em dash before it
      {"\xC2\xA0self", "self", true},      // a no-break space before it
      {"anything", "", false},             {"x1 x", "x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(find_in_comment_text(c.text, c.word), c.found) << c.text;
}

// Both classes declare a field x inside one run of comments, so a search by field name alone meets
// two lines and only the class line tells them apart.
const char* kClasses =
    "---@class A\n"
    "---@field x number\n"
    "---@class B\n"
    "---@field x string\n"
    "local t = {}\n";

// Copies the text from start up to but not including end. A missing range becomes a marker string,
// so found and not found can be compared the same way.
std::string text_at(const syntax::SyntaxTree& tree, std::optional<syntax::TextRange> r) {
  if (!r) return "<none>";
  return std::string(tree.source().substr(r->start, r->end - r->start));
}

TEST(CommentSearch, NthAnnotationInSubtree) {
  const syntax::SyntaxTree tree = syntax::parser::parse(kClasses);
  // Matches are counted from 1 in source order. Both 0 and a number past the last match give no
  // range.
  const auto nth = [&](std::size_t n) {
    return text_at(tree, find_annotation_in_subtree(tree, tree.root(), "---@field", "x", n));
  };
  EXPECT_EQ(nth(1), "---@field x number");
  EXPECT_EQ(nth(2), "---@field x string");
  EXPECT_EQ(nth(0), "<none>");
  EXPECT_EQ(nth(3), "<none>");
}

TEST(CommentSearch, FieldLineInsideItsClassBlock) {
  struct Case {
    const char* code;
    const char* class_name;
    const char* field;
    bool second;
    const char* expected;
  };
  // A class's block ends at the next class line, even one without a name, so a field after a bare
  // "---@class" is not B's. Modifiers, type parameters and a base list do not hide the class name.
  // Field names match by prefix here too: asking for x finds xyz.
  const Case cases[] = {
      {kClasses, "B", "x", false, "---@field x string"},
      {kClasses, "A", "x", false, "---@field x number"},
      {kClasses, "C", "x", false, "<none>"},
      {"---@class (partial) B : Base\n---@field y any\nlocal t\n", "B", "y", false, "---@field y any"},
      {"---@class B<T>\n---@field y any\nlocal t\n", "B", "y", false, "---@field y any"},
      {"---@class B\n---@field private x number\n---@field x string\nlocal t\n", "B", "x", false,
       "---@field private x number"},
      {"---@class B\n---@field private x number\n---@field x string\nlocal t\n", "B", "x", true, "---@field x string"},
      {"---@class B\n---@class\n---@field x string\nlocal t\n", "B", "x", false, "<none>"},
      {"---@class B\n---@field xyz string\nlocal t\n", "B", "x", false, "---@field xyz string"},
  };
  for (const Case& c : cases) {
    const syntax::SyntaxTree tree = syntax::parser::parse(c.code);
    // The second flag skips the first matching line. With "private x" followed by "x", false gives
    // the private line and true the plain one.
    EXPECT_EQ(text_at(tree, find_class_field_annotation(tree, tree.root(), c.class_name, c.field, c.second)),
              c.expected)
        << c.code;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis
