// The sections of test-query's report that carry limits and orders of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/test_query/report.hpp"

namespace orvane::cli {
namespace {

namespace queries = engine::analysis::queries;

// Labels count up from n0 in list order, which lets the expected text be built by labels() for the
// same count; the other fields keep their defaults.
std::vector<queries::CompletionItem> items(int count) {
  std::vector<queries::CompletionItem> out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)].label = "n" + std::to_string(i);
  return out;
}

// Joins with ", " before each label but the first, so 3 gives "n0, n1, n2" and 0 gives an empty
// text.
std::string labels(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? ", n" : "n") + std::to_string(i);
  return out;
}

// The counts sit on both sides of the limit: 50 labels are shown without an ellipsis, 51 show the
// same 50 and then "...". The total stays the real count, not the number shown.
TEST(TestQueryReport, CompletionsShowFiftyLabelsThenAnEllipsis) {
  const struct {
    int count;
    std::string line;
  } cases[] = {
      {0, "completions: 0 total []\n"},
      {1, "completions: 1 total [n0]\n"},
      {50, "completions: 50 total [" + labels(50) + "]\n"},
      {51, "completions: 51 total [" + labels(50) + ", ...]\n"},
      {300, "completions: 300 total [" + labels(50) + ", ...]\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    write_completion_section(out, items(c.count));
    EXPECT_EQ(out, c.line) << c.count;
  }
  // No completion result is not the same as an empty one: nullopt writes nothing, while an empty
  // list writes "0 total []".
  std::string none;
  write_completion_section(none, std::nullopt);
  EXPECT_EQ(none, "");
}

// The hover text keeps its own line break, and each documentation line gets a "  doc: " prefix.
// The cases fix that a carriage return is dropped, a final line feed adds no line, a blank line in
// the middle stays, and twelve lines are cut to ten without a mark.
TEST(TestQueryReport, HoverDocumentationLines) {
  const struct {
    std::optional<std::string> docs;
    std::string expected;
  } cases[] = {
      {std::nullopt, "hover: a\nb\n"},
      {"", "hover: a\nb\n"},
      {"one\r\ntwo\n", "hover: a\nb\n  doc: one\n  doc: two\n"},
      {"one\n\nthree", "hover: a\nb\n  doc: one\n  doc: \n  doc: three\n"},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12",
       "hover: a\nb\n  doc: 1\n  doc: 2\n  doc: 3\n  doc: 4\n  doc: 5\n  doc: 6\n  doc: 7\n  doc: 8\n  doc: 9\n"
       "  doc: 10\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    write_hover_section(out, queries::HoverResult{"a\nb", c.docs});
    EXPECT_EQ(out, c.expected) << testing::PrintToString(c.docs);
  }
  std::string none;
  write_hover_section(none, std::nullopt);
  EXPECT_EQ(none, "hover: None\n");
}

TEST(TestQueryReport, DefinitionsCountOnlyFromTwoSites) {
  const std::string text = "local a\nlocal b\n";
  const core::LineIndex lines(text);
  std::string one;
  // The first line takes 8 bytes with its feed, so offset 8 is 2:1; in the pair below, offset 6 is
  // 1:7. A single site gets no count line.
  write_definition_section(one, {queries::DefinitionTarget::local({8, 13})}, lines);
  EXPECT_EQ(one, "definition: local 2:1\n");

  core::ExternalLocation elsewhere;
  elsewhere.path = std::string("/addon/Other.lua");
  std::string two;
  write_definition_section(two, {queries::DefinitionTarget::local({6, 7}), queries::DefinitionTarget::external(elsewhere)},
                           lines);
  EXPECT_EQ(two, "definitions: 2 sites\ndefinition: local 1:7\ndefinition: external /addon/Other.lua\n");

  std::string none;
  write_definition_section(none, {}, lines);
  EXPECT_EQ(none, "definition: None\n");
}

TEST(TestQueryReport, ReferencesSortAsTextsAndKeepDuplicates) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "x = 1\n";
  const core::LineIndex lines(text);
  // Every line is 6 bytes long, so offset 66 is 12:1 and 48 is 9:1. As text "12:1" comes before
  // "1:1", because '2' sorts before ':'; a numeric sort would break the expected order.
  std::vector<syntax::TextRange> ranges = {{66, 67}, {48, 49}, {0, 1}, {48, 49}};
  std::string out;
  write_references_section(out, ranges, lines);
  EXPECT_EQ(out, "references: 12:1, 1:1, 9:1, 9:1\n");

  // Here a missing result and an empty list read the same, unlike in the completion section.
  for (const auto& nothing : {std::optional<std::vector<syntax::TextRange>>(),
                              std::optional<std::vector<syntax::TextRange>>(std::vector<syntax::TextRange>{})}) {
    std::string none;
    write_references_section(none, nothing, lines);
    EXPECT_EQ(none, "references: None\n");
  }
}

TEST(TestQueryReport, SignaturesMarkTheActiveOne) {
  queries::CallSignatures help;
  help.signatures.resize(2);
  help.signatures[0].label = "function f(a: number)";
  help.signatures[1].label = "function f(a: string)";
  help.active_signature = 1;
  std::string out;
  write_signature_section(out, help);
  EXPECT_EQ(out, "signature[0]: function f(a: number)\nsignature[1]: function f(a: string) (active)\n");
  // Without an active index no line is marked; the first signature is not taken as a default.
  help.active_signature.reset();
  out.clear();
  write_signature_section(out, help);
  EXPECT_EQ(out, "signature[0]: function f(a: number)\nsignature[1]: function f(a: string)\n");
}

TEST(TestQueryReport, PlacesPastTheTextLandOnItsEnd) {
  const core::LineIndex lines("ab\ncd");
  EXPECT_EQ(query_line_col(lines, 4), (core::LineCol{2, 2}));
  EXPECT_EQ(query_line_col(lines, 5), (core::LineCol{2, 3}));
  // The offset is wider than 32 bits on purpose: cut to 32 bits it would be 0 and give 1:1 instead
  // of the text's end.
  EXPECT_EQ(query_line_col(lines, 1ull << 40), (core::LineCol{2, 3}));
}

}  // namespace
}  // namespace orvane::cli
