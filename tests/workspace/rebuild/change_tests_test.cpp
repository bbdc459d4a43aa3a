// Line-ending-blind hashes and declaration summary equality.
#include "workspace/rebuild/change_tests.hpp"

#include <gtest/gtest.h>

namespace orvane::workspace {
namespace {

// Compares hashes of texts with different line endings, declaration summaries, and the text taken
// from scripts or unreadable files. In the hash \r\n equals \n and a final line ending adds
// nothing to a line, but an empty line, a missing break or an extra \r still counts.
TEST(ChangeTests, HashIgnoresLineEndingsOnly) {
  EXPECT_EQ(hash_text_ignoring_line_endings("a\nb"), hash_text_ignoring_line_endings("a\r\nb\r\n"));
  EXPECT_EQ(hash_text_ignoring_line_endings("a\nb\n"), hash_text_ignoring_line_endings("a\nb"));
  EXPECT_NE(hash_text_ignoring_line_endings("a\n\nb"), hash_text_ignoring_line_endings("a\nb"));
  EXPECT_NE(hash_text_ignoring_line_endings("ab"), hash_text_ignoring_line_endings("a\nb"));
  EXPECT_NE(hash_text_ignoring_line_endings("a\r\rb"), hash_text_ignoring_line_endings("a\rb"));
  EXPECT_NE(hash_text_ignoring_line_endings(""), hash_text_ignoring_line_endings("\n"));
}

TEST(ChangeTests, SummariesCompareInOrder) {
  DeclarationSummary x{"A", "", {{1, "f", "fun()", std::nullopt}}, {}};
  DeclarationSummary y{"B", "", {}, {{"m", "doc"}}};
  EXPECT_TRUE(declaration_summaries_equal({x, y}, {x, y}));
  EXPECT_FALSE(declaration_summaries_equal({x, y}, {y, x}));
  auto z = x;
  // The fourth element goes from absent to empty, and even that makes the summaries differ.
  std::get<3>(z.entries[0]) = "";
  EXPECT_FALSE(declaration_summaries_equal({x}, {z}));
  EXPECT_FALSE(declaration_summaries_equal({x}, {}));
}

TEST(ChangeTests, ScriptsAndFailedReadsAreEmpty) {
  EXPECT_EQ(source_text_or_empty(syntax::SourceText(std::string("#!/usr/bin/lua\nprint(1)"))), "");
  // A lone # is ordinary text and is kept; the text emptied above begins with #!.
  EXPECT_EQ(source_text_or_empty(syntax::SourceText(std::string("#"))), "#");
  EXPECT_EQ(source_text_or_empty(syntax::read_source_file("/nonexistent/orvane/file.lua")), "");
}

}  // namespace
}  // namespace orvane::workspace
