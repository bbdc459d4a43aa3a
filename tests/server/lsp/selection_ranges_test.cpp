// Selection chains of Lua and TOC documents and their nesting.
#include "server/lsp/handlers/selection_ranges.hpp"

#include <gtest/gtest.h>

#include "engine/config/toc_file.hpp"
#include "support/markers.hpp"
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
  auto answer = selection_ranges(tree, text, {{3, 0}}, true);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0]["range"]["start"], answer[0]["range"]["end"]);
  EXPECT_FALSE(answer[0].contains("parent"));

  std::string deep = "x = ";
  for (int i = 0; i < 300; ++i) deep += "(";
  deep += "1";
  for (int i = 0; i < 300; ++i) deep += ")";
  auto deep_tree = syntax::parser::parse(deep);
  auto nested = selection_ranges(deep_tree, deep, {{0, 304}}, true);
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

struct TocCase {
  const char* marked;  // "<|>" marks the cursor
  std::vector<std::string> expected;  // innermost first; "*" stands for the whole text
};

TEST(SelectionRanges, TocChainsNestWordPartLineFile) {
  const TocCase cases[] = {
      // A two-word value: the word, the value, the line, the file.
      {"## Title: My Add<|>on\nCore.lua\n", {"Addon", "My Addon", "## Title: My Addon", "*"}},
      // A word equal to its part appears once.
      {"## Ti<|>tle: X\n", {"Title", "## Title: X", "*"}},
      {"## Title: Foo<|>\nCore.lua", {"Foo", "## Title: Foo", "*"}},
      // The key range keeps the blanks around the key.
      {"##  Two Wo<|>rds : x\n", {"Words", " Two Words ", "##  Two Words : x", "*"}},
      // An empty value is no part.
      {"## Title:<|>\nCore.lua", {"## Title:", "*"}},
      {"Core.lua [AllowLoadGameType main<|>line]\nX.lua",
       {"mainline", "[AllowLoadGameType mainline]", "Core.lua [AllowLoadGameType mainline]", "*"}},
      {"Locales\\[Text<|>Locale].lua\nX.lua", {"TextLocale", "[TextLocale]", "Locales\\[TextLocale].lua", "*"}},
      {"Libs\\Lib<|>Stub.lua [AllowLoadGameType classic]\n",
       {"LibStub", "Libs\\LibStub.lua", "Libs\\LibStub.lua [AllowLoadGameType classic]", "*"}},
      // Where a placeholder and the path touch, the placeholder comes first.
      {"A[Family]<|>B.lua", {"[Family]", "*"}},
      // Between the parts of a line: the line only.
      {"Core.lua <|> [Family]\nX.lua", {"Core.lua  [Family]", "*"}},
      {"# some no<|>tes\n## Title: X", {"notes", "# some notes", "*"}},
      {"## Title: X\n<|>\nCore.lua", {"", "*"}},
      {"Core.lua\n<|>", {"", "*"}},
      // CRLF: the CR belongs to the line, not to the value.
      {"## Title: A<|>b\r\nCore.lua\r\n", {"Ab", "## Title: Ab\r", "*"}},
  };
  for (const auto& c : cases) {
    auto marked = test::extract_markers(c.marked);
    ASSERT_EQ(marked.marks.size(), 1u) << c.marked;
    auto toc = engine::config::parse_toc(marked.text);
    auto chain = texts(marked.text, toc_selection_chain(toc, marked.text, marked.marks[0]));
    std::vector<std::string> expected;
    for (const auto& e : c.expected) expected.push_back(e == "*" ? marked.text : e);
    EXPECT_EQ(chain, expected) << c.marked;
  }
}

TEST(SelectionRanges, TocRangesConvertPositionsInTheNegotiatedEncoding) {
  // "ë" is two bytes and one UTF-16 unit: "Smith" is at bytes 16..21, units 15..20.
  const std::string text = "## Author: Zo\u00eb Smith\nCore.lua\n";
  auto toc = engine::config::parse_toc(text);
  auto range = [](int sl, int sc, int el, int ec) {
    return nlohmann::json{{"start", {{"line", sl}, {"character", sc}}}, {"end", {{"line", el}, {"character", ec}}}};
  };
  auto levels = [](const nlohmann::json& answer) {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json* at = &answer; at; at = at->contains("parent") ? &(*at)["parent"] : nullptr) {
      out.push_back((*at)["range"]);
    }
    return out;
  };
  const std::vector<Position> positions = {{0, 17}, {1, 1}};

  auto utf16 = toc_selection_ranges(toc, text, positions, false);
  ASSERT_EQ(utf16.size(), 2u);
  EXPECT_EQ(levels(utf16[0]), (std::vector<nlohmann::json>{range(0, 15, 0, 20), range(0, 11, 0, 20),
                                                            range(0, 0, 0, 20), range(0, 0, 2, 0)}));
  EXPECT_EQ(levels(utf16[1]),
            (std::vector<nlohmann::json>{range(1, 0, 1, 4), range(1, 0, 1, 8), range(0, 0, 2, 0)}));

  auto utf8 = toc_selection_ranges(toc, text, {{0, 18}}, true);
  ASSERT_EQ(utf8.size(), 1u);
  EXPECT_EQ(levels(utf8[0]), (std::vector<nlohmann::json>{range(0, 16, 0, 21), range(0, 11, 0, 21),
                                                           range(0, 0, 0, 21), range(0, 0, 2, 0)}));

  EXPECT_EQ(toc_selection_ranges(toc, text, {}, false), nlohmann::json::array());
}

}  // namespace
}  // namespace orvane::server::lsp
