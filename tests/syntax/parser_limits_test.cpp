// Nesting and length limits, their notices, and error placement on unclosed constructs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/parser.hpp"
#include "support/repeated_text.hpp"

namespace orvane::syntax {
namespace {

using K = SyntaxKind;

// Parses unclosed, deeply nested and very long texts and checks which errors come out, where they
// lie, and that the tokens still cover the whole text. Small broken texts are compared with
// complete error lists. Large generated ones are checked through counts of nodes, the depth of the
// tree and the notice that marks the part left out. The sizes are chosen around the parser's
// limits, so changing a limit means recomputing the numbers here.
std::size_t count_nodes(const SyntaxTree& t, K kind) {
  std::size_t n = 0;
  for (const NodeData& d : t.nodes()) n += d.kind == kind;
  return n;
}

// Tokens must join without a gap or overlap from offset 0 to the text's size. A failed assertion
// leaves only this helper, and the calling test goes on.
void expect_lossless(const SyntaxTree& t, std::string_view text) {
  TextSize at = 0;
  for (const TokenData& tok : t.tokens()) {
    ASSERT_EQ(tok.start, at);
    at = tok.end;
  }
  EXPECT_EQ(at, text.size());
}

// Counts levels of nodes, with the root as level 1 and tokens left out. It keeps its own stack
// instead of recursing, so a tree thousands of levels deep doesn't use up the call stack.
std::size_t max_depth(const SyntaxTree& t) {
  std::size_t deepest = 0;
  std::vector<std::pair<std::uint32_t, std::size_t>> stack{{0, 1}};
  while (!stack.empty()) {
    auto [n, d] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, d);
    for (SyntaxElement e : SyntaxNode(&t, n).children()) {
      if (e.is_node()) stack.push_back({e.as_node().index(), d + 1});
    }
  }
  return deepest;
}

// The parts of an error that the table compares; whether it is marked as not analyzed is left out.
struct ErrorLine {
  TextSize start, end;
  std::string message;
  bool operator==(const ErrorLine&) const = default;
};

std::vector<ErrorLine> errors_of(const SyntaxTree& t) {
  std::vector<ErrorLine> out;
  for (const SyntaxError& e : t.errors()) out.push_back({e.start, e.end, e.message});
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `ErrorLine`. Failures then read like `0..2 message`.
void PrintTo(const ErrorLine& e, std::ostream* os) { *os << e.start << ".." << e.end << " " << e.message; }

TEST(ParserErrors, UnclosedConstructs) {
  struct Case {
    std::string text;
    std::vector<ErrorLine> errors;
  };
  // Order counts: for `do`, the empty range at the end of the text (2..2) comes before the range
  // of the keyword (0..2). Ends are exclusive.
  const Case cases[] = {
      {"do", {{2, 2, "block is not closed, expected `end`"}, {0, 2, "`do` is not closed, expected `end`"}}},
      {"repeat x = 1",
       {{12, 12, "block is not closed, expected `end`"}, {0, 6, "`repeat` is not closed, expected `until`"}}},
      {"repeat until", {{12, 12, "expected expression after `until`"}}},
      {"a, b", {{4, 4, "expected `=` or function call"}}},
      {"x = 1 +", {{7, 7, "expected expression after operator"}}},
      {"while do end", {{0, 5, "expected expression after `while`"}}},
      {"if x then", {{9, 9, "block is not closed, expected `end`"}, {9, 9, "`if` is not closed, expected `end`"}}},
      {"x = function()", {{14, 14, "block is not closed, expected `end`"},
                          {14, 14, "`function` is not closed, expected `end`"}}},
      {"local function f()", {{18, 18, "block is not closed, expected `end`"},
                              {0, 5, "`function` is not closed, expected `end`"}}},
      {"for", {{3, 3, "expected name after `for`"}}},
      {"local", {{5, 5, "expected name or `function` after `local`"}}},
      {"x = 'abc\ny = 1", {{4, 8, "unterminated string"}}},
      {"--[==[ c", {{0, 8, "unterminated comment, expected closing `]]`"}}},
      {"x = 3x", {{4, 6, "malformed number `3x`"}}},
      {"x = {a = 1\nlocal y", {{11, 11, "expected `}`"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SyntaxTree t = parser::parse(c.text);
    EXPECT_EQ(errors_of(t), c.errors);
    expect_lossless(t, c.text);
  }
}

TEST(ParserLimits, DeepDoBlocksAreSkippedAsOneStretch) {
  const std::string deep = test::repeated("do ", 500) + test::repeated("end ", 500);
  const SyntaxTree t = parser::parse(deep);
  expect_lossless(t, deep);
  // A single notice stands for all skipped levels; their `end`s must not raise errors of their
  // own.
  ASSERT_EQ(t.errors().size(), 1u);
  const SyntaxError& e = t.errors()[0];
  EXPECT_EQ(e.message, "block nested too deeply to analyze; it is not analyzed");
  EXPECT_TRUE(e.not_analyzed);
  // From the 497th `do` to the 497th level's `end`.
  EXPECT_EQ(e.start, 496u * 3);
  // The `end`s begin at 1500. Four levels, 497 to 500, are skipped; their four `end `s take 16
  // bytes, less the last blank, so the range is 1488..1515.
  EXPECT_EQ(e.end, 500u * 3 + 4 * 4 - 1);
  EXPECT_EQ(count_nodes(t, K::DoBlock), 496u);

  const SyntaxTree shallow = parser::parse(test::repeated("do ", 495) + test::repeated("end ", 495));
  EXPECT_TRUE(shallow.errors().empty());
}

TEST(ParserLimits, DeepParenthesesAreSkipped) {
  const std::string text = "x = " + test::repeated("(", 1000) + "1" + test::repeated(")", 1000);
  const SyntaxTree t = parser::parse(text);
  expect_lossless(t, text);
  ASSERT_EQ(t.errors().size(), 1u);
  EXPECT_EQ(t.errors()[0].message, "expression nested too deeply to analyze; it is not analyzed");
  EXPECT_TRUE(t.errors()[0].not_analyzed);
  // 997 of the 1000 pairs become nodes; the other three lie in the skipped part.
  EXPECT_EQ(count_nodes(t, K::GroupedExpression), 997u);
}

TEST(ParserLimits, LongChainsStopBeforeTheDepthLimit) {
  // Each text has 20000 links, twice the depth allowed below, so a tree with one level per link
  // would fail.
  const std::vector<std::string> chains = {
      "x = 1" + test::repeated(" + 1", 20000),
      "x = a" + test::repeated(".b", 20000),
      "x = a" + test::repeated("[1]", 20000),
      "f" + test::repeated("()", 20000),
  };
  for (const std::string& text : chains) {
    SCOPED_TRACE(text.substr(0, 12));
    const SyntaxTree t = parser::parse(text);
    expect_lossless(t, text);
    ASSERT_EQ(t.errors().size(), 1u);
    EXPECT_EQ(t.errors()[0].message, "expression too long to analyze; it is not analyzed from here on");
    EXPECT_LE(max_depth(t), 10000u);
  }
}

TEST(ParserLimits, ThousandsOfLevelsDoNotOverflowTheStack) {
  const std::vector<std::string> texts = {
      test::repeated("x = function() ", 5000) + test::repeated("end ", 5000),
      "x = " + test::repeated("{", 20000) + test::repeated("}", 20000),
      "x = " + test::repeated("-", 50000) + "1",
      "x = 1" + test::repeated(" .. 1", 50000),
      test::repeated("if x then ", 5000),
  };
  // A stack overflow would end the process, so getting through the loop is the main check. Lengths
  // are far past the limits, and only the presence of an error is required, not its wording or
  // number.
  for (const std::string& text : texts) {
    const SyntaxTree t = parser::parse(text);
    expect_lossless(t, text);
    EXPECT_FALSE(t.errors().empty());
  }
}

}  // namespace
}  // namespace orvane::syntax
