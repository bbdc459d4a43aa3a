// Lossless parsing on a mixed sample: every byte in one token, ranges and errors.
#include <gtest/gtest.h>

#include <string>

#include "syntax/parser.hpp"
#include "syntax/tree_dump.hpp"

namespace orvane::syntax {
namespace {

std::string rebuilt_text(const SyntaxTree& tree) {
  std::string out;
  TextSize expected = 0;
  for (const TokenData& t : tree.tokens()) {
    EXPECT_EQ(t.start, expected);
    expected = t.end;
    out += tree.source().substr(t.start, t.end - t.start);
  }
  return out;
}

TEST(ParserSmoke, LosslessAndClean) {
  const std::string text =
      "-- header\nlocal t = { a = 1, [2] = \"x\", f = function(...) return ... end }\n"
      "function t.m:n(a, b) if a then return b elseif b then return a else return nil end end\n"
      "for i = 1, 10 do t[i] = i * 2 ^ -1 .. 'x' end\n";
  SyntaxTree tree = parser::parse(text);
  EXPECT_EQ(rebuilt_text(tree), text);
  EXPECT_TRUE(tree.errors().empty()) << tree.errors().front().message;
  EXPECT_EQ(tree.root().kind(), SyntaxKind::Block);
  // The leading comment is a child of the root but outside its range.
  ASSERT_TRUE(tree.root().text_range().has_value());
  EXPECT_EQ(tree.root().text_range()->start, 10u);
}

TEST(ParserSmoke, TooLargeTextIsRefused) {
  SyntaxTree tree = parser::parse_checked("x = 1", std::size_t{1} << 32);
  ASSERT_EQ(tree.errors().size(), 1u);
  EXPECT_EQ(tree.errors()[0].message, parser::kTooLargeMessage);
  EXPECT_TRUE(tree.tokens().empty());
  SyntaxTree fits = parser::parse_checked("x = 1", parser::kMaxTextSize);
  EXPECT_TRUE(fits.errors().empty());
}

}  // namespace
}  // namespace orvane::syntax
