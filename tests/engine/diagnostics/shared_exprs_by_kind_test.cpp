// The expressions grouped by kind: each group is the file's own expressions of that kind in
// id order, one grouping per pass and file, a fresh one outside a pass or for another file.
#include <gtest/gtest.h>

#include <vector>

#include "engine/diagnostics/shared_exprs_by_kind.hpp"
#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using analysis::ExprId;
using analysis::ExprKind;

TEST(SharedExprsByKind, EachGroupIsTheScanOfTheExpressionsFilteredByKind) {
  // Calls with several results, method calls, field reads through views and merges, so that
  // most kinds have members and their ids interleave.
  const testing::AnalysedFixture fixture = testing::analyse_fixture(
      "local function two() return 1, 2 end\n"
      "local t = { a = 1, b = { c = 'x' } }\n"
      "local x, y = two()\n"
      "if t.b and t.b.c then t.a = #t.b.c + x end\n"
      "local s = ('s'):upper() .. t.b.c\n"
      "print(t.a, y, ...)\n");
  const analysis::FileAnalysis& file = fixture.file;
  const auto grouped = exprs_by_kind(file);
  std::size_t total = 0;
  for (int k = 0; k < analysis::EXPR_KIND_COUNT; ++k) {
    const auto kind = static_cast<ExprKind>(k);
    std::vector<ExprId> expected;
    for (std::size_t i = 0; i < file.exprs.size(); ++i)
      if (file.exprs[i].kind() == kind) expected.push_back(ExprId(i));
    const auto group = grouped->of(kind);
    EXPECT_EQ(std::vector<ExprId>(group.begin(), group.end()), expected) << "kind " << k;
    total += group.size();
  }
  EXPECT_EQ(total, file.exprs.size());
  EXPECT_GE(grouped->of(ExprKind::Call).size(), 3u);
  EXPECT_GE(grouped->of(ExprKind::FieldAccess).size(), 5u);
}

TEST(SharedExprsByKind, AFileWithoutExpressionsHasOnlyEmptyGroups) {
  const testing::AnalysedFixture fixture = testing::analyse_fixture("-- nothing but a comment\n");
  const auto grouped = exprs_by_kind(fixture.file);
  for (int k = 0; k < analysis::EXPR_KIND_COUNT; ++k)
    EXPECT_TRUE(grouped->of(static_cast<ExprKind>(k)).empty()) << "kind " << k;
  EXPECT_TRUE(grouped->of(static_cast<ExprKind>(analysis::EXPR_KIND_COUNT)).empty());
}

TEST(SharedExprsByKind, OneGroupingPerPassAndFile) {
  const testing::AnalysedFixture one = testing::analyse_fixture("local a = print(1)\n");
  const testing::AnalysedFixture other = testing::analyse_fixture("local t = {}\nlocal b = t.x\n");
  EXPECT_NE(exprs_by_kind(one.file), exprs_by_kind(one.file));
  {
    const SharedExprsByKind pass(one.file);
    EXPECT_EQ(exprs_by_kind(one.file), exprs_by_kind(one.file));
    EXPECT_NE(exprs_by_kind(other.file), exprs_by_kind(other.file));
    EXPECT_EQ(exprs_by_kind(other.file)->of(ExprKind::FieldAccess).size(), 1u);
  }
  EXPECT_NE(exprs_by_kind(one.file), exprs_by_kind(one.file));
}

}  // namespace
}  // namespace orvane::engine::diagnostics
