// The documentation and template patterns on the texts whose matching rules they rely on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "stub_gen/doc_patterns.hpp"

namespace orvane::stub_gen {
namespace {

// The patterns are compiled on the first call and kept in a function-local static, so the
// DocPatterns tests share one const set. The reference stays good for the whole run, which lets a
// test hold a match or a pattern without owning the set.
const ApiDocPatterns& api_doc_pattern_set() {
  static const ApiDocPatterns patterns = compile_api_doc_patterns();
  return patterns;
}
// Same arrangement for the XML patterns: compiled once on first use and then shared.
const XmlTemplatePatterns& xml_pattern_set() {
  static const XmlTemplatePatterns patterns = compile_xml_template_patterns();
  return patterns;
}

// Finds the first match and copies group n out as an owned string. No match and a group that took
// no part both come back as nullopt, so a comparison with a literal simply fails in either case
// and nothing empty is dereferenced.
std::optional<std::string> pattern_group(const platform::Regex& pattern, std::string_view text, std::size_t n = 1) {
  auto match = pattern.find(text);
  if (!match || !match->group(n)) return std::nullopt;
  return std::string(*match->group(n));
}

TEST(DocPatterns, SectionHeaderIsOneTabAndEndsWithItsLine) {
  // The line before the header shows that a match may begin past the start of the text.
  std::string text = "x\n\tFunctions =\n\t{\n";
  auto match = api_doc_pattern_set().section.find(text);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->group(1), "Functions");
  // Offset plus length is the end of the match. The equals sign sits at index 13, so the end must
  // be 14, the index of the line feed itself.
  EXPECT_EQ(match->offset + match->text.size(), text.find("=\n") + 1);  // before the line feed

  // One deviation each: two tabs, an opening brace on the header line, other text after the equals
  // sign, no tab, and a word that is no section name.
  for (const char* near_miss : {"\t\tFunctions =\n", "\tFunctions = {\n", "\tFunctions = x\n", "Functions =\n",
                                "\tMethods =\n"}) {
    EXPECT_FALSE(api_doc_pattern_set().section.find(near_miss)) << near_miss;
  }
  // Blank lines after the header belong to it, up to the last line feed.
  std::string blank_lines = "\tEvents =\n\n\n\t{";
  // Three line feeds follow the equals sign and the match takes two of them, leaving the third in
  // front of the brace line.
  auto spread = api_doc_pattern_set().section.find(blank_lines);
  ASSERT_TRUE(spread);
  EXPECT_EQ(spread->text, "\tEvents =\n\n");
}

TEST(DocPatterns, EntryKeyValueLosesItsCommaAndDeeperKeysDoNotMatch) {
  // Three tabs are the depth of an entry key. The value keeps its quotes and loses just the
  // trailing comma.
  auto match = api_doc_pattern_set().entry_key.find("\t\t\tType = \"Function\",\n");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->group(1), "Type");
  EXPECT_EQ(match->group(2), "\"Function\"");
  EXPECT_FALSE(api_doc_pattern_set().entry_key.find("\t\t\t\tType = \"Function\",\n"));
  // A carriage return belongs to the line and so to the value.
  EXPECT_EQ(pattern_group(api_doc_pattern_set().entry_key, "\t\t\tSecretReturns = true,\r\n", 2), "true,\r");
}

TEST(DocPatterns, FieldRecordAcrossLinesButNotAcrossANestedBrace) {
  // Groups 1 to 3 are name, type and nilable flag; the two quoted values come without their
  // quotes.
  const char* record = "{\n\tName = \"exampleID\",\n\tType = \"number\",\n\tNilable = false,\n}";
  auto match = api_doc_pattern_set().field.find(record);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->group(1), "exampleID");
  EXPECT_EQ(match->group(2), "number");
  EXPECT_EQ(match->group(3), "false");
  // The braces of Documentation stand between Type and Nilable, and the pattern does not step over
  // them.
  EXPECT_FALSE(api_doc_pattern_set().field.find(R"({ Name = "a", Type = "number", Documentation = { "x" }, Nilable = true })"));
}

TEST(DocPatterns, WordCapturesAndYesNoTests) {
  EXPECT_EQ(pattern_group(api_doc_pattern_set().literal_name, R"(LiteralName = "PLAYER_LOGIN")"), "PLAYER_LOGIN");
  EXPECT_FALSE(api_doc_pattern_set().literal_name.find(R"(LiteralName = "Player_Login")"));
  // The white space after the equals sign may include a line feed.
  EXPECT_EQ(pattern_group(api_doc_pattern_set().namespace_name, "Namespace =\n \"C_Example\""), "C_Example");
  EXPECT_EQ(pattern_group(api_doc_pattern_set().inner_type, R"(InnerType = "cstring")"), "cstring");
  EXPECT_EQ(pattern_group(api_doc_pattern_set().failure_mode, R"(FailureMode = "ReturnNothing")"), "ReturnNothing");
  EXPECT_TRUE(api_doc_pattern_set().script_object.find(R"(Type = "ScriptObject")"));
  EXPECT_TRUE(api_doc_pattern_set().may_return_nothing.find("MayReturnNothing = true"));
  EXPECT_FALSE(api_doc_pattern_set().may_return_nothing.find("MayReturnNothing = false"));
}

TEST(DocPatterns, DocumentationListWithEscapedQuotesStopsAtItsBrace) {
  const char* text = R"(Documentation = { "say \"hi\", then", "go" }, Other = { "x" })";
  // The escaped quotes and the comma after them stay inside the first string. The group runs up to
  // the first list's closing brace, keeps the space before it, and does not reach on to Other.
  EXPECT_EQ(pattern_group(api_doc_pattern_set().documentation, text), R"("say \"hi\", then", "go" )");
  EXPECT_FALSE(api_doc_pattern_set().documentation.find("Documentation = { Enum.X }"));
}

TEST(XmlPatterns, CommentTagAndAttributes) {
  // The match ends at the first closing mark, so the later "b-->" stays outside, while a line feed
  // inside the comment is accepted.
  auto comment = xml_pattern_set().comment.find("a<!-- one\ntwo -->b-->");
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->text, "<!-- one\ntwo -->");

  // The closing tag is passed over. Group 2 is the raw attribute text, with its leading space and
  // line feed, up to the angle bracket.
  auto tag = xml_pattern_set().opening_tag.find("</Frame><Frame name=\"A\"\n  virtual=\"true\">");
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->group(1), "Frame");
  EXPECT_EQ(tag->group(2), " name=\"A\"\n  virtual=\"true\"");
  EXPECT_FALSE(xml_pattern_set().opening_tag.find("<!-- x --><?xml a?>"));

  EXPECT_TRUE(xml_pattern_set().virtual_true.find("virtual=\"true\""));
  EXPECT_TRUE(xml_pattern_set().virtual_true.find("virtual=\"TRUE\""));
  EXPECT_FALSE(xml_pattern_set().virtual_true.find("virtual=\"false\""));
  // An attribute whose name merely ends in these letters must not be read as the name itself.
  EXPECT_FALSE(xml_pattern_set().name_attribute.find("parentName=\"X\""));
  EXPECT_EQ(pattern_group(xml_pattern_set().name_attribute, "<B name=\"$parentOk\">"), "$parentOk");
  // Spaces around the equals sign are accepted, and a list of mixins comes back as one unsplit
  // text.
  EXPECT_EQ(pattern_group(xml_pattern_set().mixin_attribute, "mixin = \"AMixin, BMixin\""), "AMixin, BMixin");
  EXPECT_EQ(pattern_group(xml_pattern_set().inherits_attribute, "inherits=\"T\""), "T");
}

}  // namespace
}  // namespace orvane::stub_gen
