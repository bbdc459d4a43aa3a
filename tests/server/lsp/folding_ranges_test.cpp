// Folding ranges from text and client flags: blocks, branches, comment runs, long strings,
// the three client modes, and positions in UTF-8 and UTF-16.
#include "server/lsp/folding_ranges.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/parser.hpp"

namespace orvane::server::lsp {
namespace {

// "start[:char]-end[:char] kind [collapsed]" per range.
std::vector<std::string> folds(const std::string& text, FoldingMode mode) {
  const syntax::SyntaxTree tree = syntax::parser::parse(text);
  std::vector<std::string> out;
  for (const FoldingRange& r : folding_ranges(tree, text, mode)) {
    std::string line = std::to_string(r.start_line);
    if (r.start_character) line += ":" + std::to_string(*r.start_character);
    line += "-" + std::to_string(r.end_line);
    if (r.end_character) line += ":" + std::to_string(*r.end_character);
    line += " " + r.kind;
    if (r.collapsed_text) line += " " + *r.collapsed_text;
    out.push_back(line);
  }
  return out;
}

const FoldingMode kCharacters{false, false, false};
const FoldingMode kLinesCollapsed{true, true, false};
const FoldingMode kLinesOnly{true, false, false};

TEST(FoldingRanges, BlocksInEachClientMode) {
  struct Case {
    std::string text;
    FoldingMode mode;
    std::vector<std::string> folds;
  };
  const std::string body = "function f()\n  x()\nend\n";
  const std::vector<Case> cases = {
      {"function f()\nend\n", kCharacters, {}},
      {body, kCharacters, {"0-2:0 region"}},
      {body, kLinesCollapsed, {"0-2 region \xE2\x8B\xAF" "end"}},
      {body, kLinesOnly, {"0-1 region"}},
      // A function passed as an argument closes at its `end`, the parenthesis follows.
      {"run(function()\n  x()\n  end, 5)\n", kCharacters, {"0-2:2 region"}},
      {"run(function()\n  x()\nend)\n", kLinesCollapsed, {"0-2 region \xE2\x8B\xAF" "end)"}},
      // A table constructor starts right after its brace and ends at the brace.
      {"local t = {\n  a = 1,\n}\n", kCharacters, {"0:11-2:0 region"}},
      // The chain, then each branch that reaches a second line.
      {"if a then\n  x()\nelseif b then\n  y()\nelse\n  z()\nend\n", kCharacters,
       {"0-6:0 region", "0-1 region", "2-3 region", "4-5 region"}},
  };
  for (const Case& c : cases) EXPECT_EQ(folds(c.text, c.mode), c.folds) << c.text;
}

TEST(FoldingRanges, CommentsAndStrings) {
  struct Case {
    std::string text;
    std::vector<std::string> folds;
  };
  const std::vector<Case> cases = {
      {"-- a\n-- b\n-- c\nx = 1\n", {"0-2 comment"}},
      {"-- a\n\n-- b\n", {}},
      {"-- a\nx = 1\n-- b\n-- c\n", {"2-3 comment"}},
      {"-- only\n", {}},
      {"--[[ one\ntwo\n]]\n-- a\n-- b\n", {"0-2 comment", "3-4 comment"}},
      {"local s = [[a\nb\nc]]\n", {"0-1 region"}},
      {"local s = [[a\nb]]\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(folds(c.text, kCharacters), c.folds) << c.text;
}

TEST(FoldingRanges, CharactersCountInTheNegotiatedEncoding) {
  // "é" is two bytes and one UTF-16 unit; "😀" four bytes and two units.
  const std::string text = "f(\"\xC3\xA9\", {\n  b = 2,\n  c = \"\xF0\x9F\x98\x80\" }\n)\n";
  EXPECT_EQ(folds(text, kCharacters), std::vector<std::string>{"0:8-2:11 region"});
  EXPECT_EQ(folds(text, FoldingMode{false, false, true}), std::vector<std::string>{"0:9-2:13 region"});
}

TEST(FoldingRanges, RepeatsAreDroppedAndBrokenInputGivesWhatParses) {
  // Two blocks over the same lines that close at the same character fold once.
  EXPECT_EQ(folds("do do\n  x()\nend end\n", kLinesOnly), std::vector<std::string>{"0-1 region"});
  for (const std::string& text : std::vector<std::string>{"", "function (", "if then else\n\n\n", std::string(5000, '{')}) {
    EXPECT_NO_THROW(folds(text, kCharacters)) << text.substr(0, 20);
  }
}

TEST(ClosingText, CutsTrailingSpaceAndClampsTheOffset) {
  const std::string text = "  end)  \nnext";
  const LineTable lines(text);
  EXPECT_EQ(closing_text_at(text, lines, 2, false), (std::pair<std::string, std::uint32_t>{"end)", 2}));
  EXPECT_EQ(closing_text_at(text, lines, 500, false), (std::pair<std::string, std::uint32_t>{"", 4}));
}

}  // namespace
}  // namespace orvane::server::lsp
