// Alias widening of parsed types, the tag-line and comment-out line transforms, template
// links and the known-name filter.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "platform/regex.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/stub_type_aliases.hpp"

namespace orvane::stub_gen {
namespace {

using engine::annotations::AnnotationType;
using engine::annotations::parse_annotation_type;

// An aliased name is not replaced but turned into a union, with the alias target first and the
// written name second. The change is made in place on the parsed type.
TEST(WidenAliasedTypeNames, WidensWhereTheWalkReachesAndNowhereElse) {
  const TypeAliasMap aliases{{"colorRGB", "ColorRGBData"}};
  // The expected union keeps this member order. Where the alias already sits in a union, as in
  // `number|colorRGB`, the widened union stays nested as the second member and is not merged into
  // the outer one.
  const AnnotationType widened =
      AnnotationType::union_of({AnnotationType::simple("ColorRGBData"), AnnotationType::simple("colorRGB")});
  struct Case {
    const char* before;
    AnnotationType after;
  };
  // Table fields, function parameters, return types and array elements are widened. Names match
  // whole, so `colorRGBX` stays as it is.
  const Case cases[] = {
      {"colorRGB", widened},
      {"colorRGBX", parse_annotation_type("colorRGBX")},
      {"colorRGB<number>", parse_annotation_type("colorRGB<number>")},  // the base name is left alone
      {"number|colorRGB", AnnotationType::union_of({AnnotationType::simple("number"), widened})},
      {"{ c: colorRGB }", parse_annotation_type("{ c: ColorRGBData|colorRGB }")},
      {"fun(c: colorRGB): colorRGB", parse_annotation_type("fun(c: ColorRGBData|colorRGB): colorRGB")},
      {"colorRGB[]", AnnotationType::array(widened)},
  };
  for (const Case& c : cases) {
    AnnotationType type = parse_annotation_type(c.before);
    widen_aliased_type_names(type, aliases);
    EXPECT_EQ(type, c.after) << c.before << " gave " << type.to_text();
  }
}

// An alias that maps to itself would never finish if the walk went into the union it had just
// built. The first call gives `A|A`. The second treats both members as plain names and widens
// each, giving a union of two unions, so callers should widen a type once.
TEST(WidenAliasedTypeNames, OneCallNeverRevisitsWhatItMadeButASecondCallDoes) {
  const TypeAliasMap aliases{{"A", "A"}};
  AnnotationType type = AnnotationType::simple("A");
  widen_aliased_type_names(type, aliases);
  EXPECT_EQ(type, AnnotationType::union_of({AnnotationType::simple("A"), AnnotationType::simple("A")}));
  widen_aliased_type_names(type, aliases);
  AnnotationType once = AnnotationType::union_of({AnnotationType::simple("A"), AnnotationType::simple("A")});
  EXPECT_EQ(type, AnnotationType::union_of({once, once}));
}

// The match is a plain prefix test at the start of the line: the indented `---@param b x` is
// dropped, while `---@paramx` passes because nothing checks where the tag word ends. The `\r`
// before a newline is stripped.
TEST(LineTransforms, DocTagLinesKeepsParamAndReturnLinesOnly) {
  EXPECT_EQ(doc_tag_lines("---@param a number\r\n--- plain\n---@return string\n  ---@param b x\n---@paramx y"),
            (std::vector<std::string>{"---@param a number", "---@return string", "---@paramx y"}));
  EXPECT_TRUE(doc_tag_lines("").empty());
}

TEST(LineTransforms, CommentOutMatchingLinesLineByLine) {
  platform::Regex pattern("^local ");
  // The pattern is tried on each line by itself, so `^` holds at every line start. The closing
  // newline adds no empty entry, while the blank line in the middle is kept.
  EXPECT_EQ(comment_out_matching_lines("local a = 1\nb = 2\n\nlocal c\n", pattern),
            (std::vector<std::string>{"--local a = 1", "b = 2", "", "--local c"}));
  // A zero-length match counts as a match, so the blank line becomes a bare `--`.
  platform::Regex empty_match("^$");
  EXPECT_EQ(comment_out_matching_lines("a\n\nb", empty_match), (std::vector<std::string>{"a", "--", "b"}));
}

// The line is one plus the newlines before the offset. `<Frame` starts at offset 18, after two
// newlines, which gives 3, and an offset inside the tag gives the same.
TEST(LineTransforms, TemplateSourceLinkCountsLinesBeforeTheTag) {
  const std::string text = "<Ui>\n<!-- x -->\n  <Frame name=\"T\"/>\n";
  const std::vector<std::string> path{"Interface", "AddOns", "T.xml"};
  const std::size_t frame = text.find("<Frame");
  struct Case {
    std::optional<std::size_t> offset;
    std::size_t line;
  };
  for (const Case& c : {Case{frame, 3}, Case{frame + 3, 3}, Case{0, 1}, Case{std::nullopt, 1}, Case{9999, 3}}) {
    TemplateSourceLink link = template_source_link(text, c.offset, "https://github.com/o/r", "abc", path);
    EXPECT_EQ(link.line, c.line);
    EXPECT_EQ(link.link, "https://github.com/o/r/blob/abc/Interface/AddOns/T.xml#L" + std::to_string(c.line));
  }
}

// The table is emptied by the call: known names are dropped along with their values and the rest
// are handed back in key order, here `a` then `c`, whatever the order of insertion.
TEST(LineTransforms, FilterOutKnownNamesDrainsInTableOrder) {
  std::map<std::string, int> table{{"b", 2}, {"a", 1}, {"c", 3}};
  EXPECT_EQ(filter_out_known_names(table, NameSet{"b"}), (std::vector<std::pair<const std::string, int>>{
                                                             {"a", 1}, {"c", 3}}));
  EXPECT_TRUE(table.empty());
  std::map<std::string, int> all{{"x", 1}};
  EXPECT_EQ(filter_out_known_names(all, NameSet{}).size(), 1u);
}

}  // namespace
}  // namespace orvane::stub_gen
