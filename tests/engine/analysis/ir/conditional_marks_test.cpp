// The conditional marks: every entry lowered for the right operand of `and` / `or`,
// and nothing else, kept one bit per expression id.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lowering_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// The ids strictly between each `and` / `or` entry's left operand and itself: what
// its right operand appended.
std::vector<std::uint64_t> right_operand_ids(const AnalysisContext& ctx) {
  std::vector<bool> marked(ctx.exprs.size(), false);
  for (std::size_t i = 0; i < ctx.exprs.size(); ++i) {
    const auto* binary = ctx.exprs[i].as<Expr::Binary>();
    if (!binary || (binary->op != OperatorCode::And && binary->op != OperatorCode::Or)) continue;
    for (std::uint64_t j = binary->lhs.value() + 1; j < i; ++j) marked[j] = true;
  }
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < marked.size(); ++i)
    if (marked[i]) out.push_back(i);
  return out;
}

std::string field_calls(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "f(" + std::to_string(i) + ", x).y, ";
  return s + "1";
}

TEST(ConditionalMarks, ExactlyTheRightOperands) {
  const std::string sources[] = {
      "local a, b return a + b",
      "local a, b return a and b",
      "local a, b, c, d return a and (b or c) and d",
      // Right operands across several words of marks, and one starting past 64.
      "local f, x return x or { " + field_calls(30) + " }",
      "local f, x return { " + field_calls(20) + " } and x or f(" + field_calls(25) + ")",
      "local f, x return f(" + field_calls(40) + ") == x and not x",
  };
  for (const std::string& source : sources) {
    Lowered l = lower_returned(source);
    const ExprIdBits& marks = l.ctx().conditional_exprs;
    const std::vector<std::uint64_t> expected = right_operand_ids(l.ctx());
    std::vector<std::uint64_t> listed;
    for (ExprId id : marks) listed.push_back(id.value());
    EXPECT_EQ(listed, expected) << source;
    EXPECT_EQ(marks.size(), expected.size()) << source;
    EXPECT_EQ(marks.empty(), expected.empty()) << source;
    std::size_t contained = 0;
    for (std::size_t i = 0; i < l.ctx().exprs.size() + 70; ++i) contained += marks.contains(ExprId(i)) ? 1 : 0;
    EXPECT_EQ(contained, expected.size()) << source;
  }
}

TEST(ConditionalMarks, StoreIdsAndRemovals) {
  ExprIdBits marks;
  EXPECT_TRUE(marks.empty());
  EXPECT_EQ(marks.begin(), marks.end());
  EXPECT_TRUE(marks.insert(ExprId(63)));
  EXPECT_TRUE(marks.insert(ExprId(64)));
  EXPECT_FALSE(marks.insert(ExprId(64)));
  marks.insert_range(190, 194);
  EXPECT_EQ(marks.size(), 6u);
  // A store id has the same low bits as a file id but is never marked.
  EXPECT_FALSE(marks.contains(ExprId::global(64)));
  EXPECT_EQ(marks.erase(ExprId(64)), 1u);
  EXPECT_EQ(marks.erase(ExprId(64)), 0u);
  EXPECT_EQ(marks.erase(ExprId::global(63)), 0u);
  std::vector<std::uint64_t> listed;
  for (ExprId id : marks) listed.push_back(id.value());
  EXPECT_EQ(listed, (std::vector<std::uint64_t>{63, 190, 191, 192, 193}));
  EXPECT_EQ(marks.size(), 5u);
}

// Ranges are marked a word at a time: each must leave what marking its ids one by one
// leaves, across word ends, over ids already marked, and for whole words.
TEST(ConditionalMarks, RangesMatchOneByOneMarks) {
  struct Case {
    std::size_t first, last;
  };
  const std::vector<Case> ranges = {{5, 5}, {0, 1}, {3, 70}, {60, 64}, {64, 128}, {100, 300}, {127, 129}, {0, 64}, {250, 251}};
  ExprIdBits by_range;
  ExprIdBits by_id;
  for (const Case& c : ranges) {
    by_range.insert_range(c.first, c.last);
    for (std::size_t i = c.first; i < c.last; ++i) by_id.insert(ExprId(i));
    EXPECT_EQ(by_range.size(), by_id.size()) << c.first << ".." << c.last;
    EXPECT_TRUE(std::equal(by_range.begin(), by_range.end(), by_id.begin(), by_id.end())) << c.first << ".." << c.last;
  }
  // An empty range past the end marks nothing and adds no word.
  ExprIdBits empty;
  empty.insert_range(500, 500);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.begin(), empty.end());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
