// Selection chains from the syntax tree and their nesting.
#include "server/lsp/handlers/selection_ranges.hpp"

#include <gtest/gtest.h>

#include "syntax/parser.hpp"

namespace orvane::server::lsp {
namespace {

std::vector<std::string> texts(std::string_view text, const std::vector<ByteRange>& chain) {
  std::vector<std::string> out;
  for (auto [s, e] : chain) out.emplace_back(text.substr(s, e - s));
  return out;
}

TEST(SelectionRanges, ChainsFromWordToFile) {
  const std::string text = "-- a comment here\nlocal x = foo(bar, \"some words\")\n";
  auto tree = syntax::parser::parse(text);

  auto in_comment = texts(text, selection_chain(tree, 6));
  ASSERT_GE(in_comment.size(), 2u);
  EXPECT_EQ(in_comment[0], "comment");
  EXPECT_EQ(in_comment[1], "-- a comment here");

  auto on_name = texts(text, selection_chain(tree, text.find("bar")));
  ASSERT_GE(on_name.size(), 3u);
  EXPECT_EQ(on_name[0], "bar");
  EXPECT_EQ(on_name.back(), "local x = foo(bar, \"some words\")");  // the root block
  for (std::size_t i = 1; i < on_name.size(); ++i) EXPECT_NE(on_name[i], on_name[i - 1]) << i;

  // On the closing quote, the word just before it is still chosen first.
  auto after_word = texts(text, selection_chain(tree, text.find("\")")));
  ASSERT_GE(after_word.size(), 2u);
  EXPECT_EQ(after_word[0], "words");
  EXPECT_EQ(after_word[1], "\"some words\"");

  EXPECT_TRUE(selection_chain(tree, static_cast<std::uint32_t>(text.size()) + 5).empty());
}

TEST(SelectionRanges, PastTheEndGivesOneEmptyRangeAndDeepChainsAreCapped) {
  const std::string text = "local a = 1";
  auto tree = syntax::parser::parse(text);
  auto answer = selection_ranges(&tree, text, nlohmann::json::array({{{"line", 3}, {"character", 0}}}), true);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0]["range"]["start"], answer[0]["range"]["end"]);
  EXPECT_FALSE(answer[0].contains("parent"));

  std::string deep = "x = ";
  for (int i = 0; i < 300; ++i) deep += "(";
  deep += "1";
  for (int i = 0; i < 300; ++i) deep += ")";
  auto deep_tree = syntax::parser::parse(deep);
  auto nested = selection_ranges(&deep_tree, deep, nlohmann::json::array({{{"line", 0}, {"character", 304}}}), true);
  int levels = 0;
  for (const nlohmann::json* at = &nested[0]; at; at = at->contains("parent") ? &(*at)["parent"] : nullptr) ++levels;
  EXPECT_EQ(levels, 256);
}

TEST(SelectionRanges, WordRangeStaysInsideItsSpan) {
  EXPECT_EQ(word_range_at("abc def", 5, 4, 7), (ByteRange{4, 7}));
  EXPECT_EQ(word_range_at("abc def", 3, 0, 7), (ByteRange{0, 3}));
  EXPECT_EQ(word_range_at("héllo wörld", 8, 0, 13), (ByteRange{7, 13}));
  EXPECT_FALSE(word_range_at("a  b", 2, 2, 3));
  EXPECT_FALSE(word_range_at("abc", 1, 2, 2));
}

}  // namespace
}  // namespace orvane::server::lsp
