// The narrowest range of one scope at an offset: both tie rules, ranges appended after
// earlier questions, and agreement with a scan of the whole list.
#include <gtest/gtest.h>

#include "branch_fixture.hpp"
#include "engine/analysis/ir/scope_ranges.hpp"

namespace orvane::engine::analysis::testing {
namespace {

std::optional<ScopeRange> scan(const AnalysisContext& ctx, ScopeIndex scope, TextSize offset, RangeTie tie) {
  std::optional<ScopeRange> best;
  for (const ScopeRange& r : ctx.scope_ranges) {
    if (r.scope != scope || offset < r.start || offset >= r.end) continue;
    if (!best || r.end - r.start < best->end - best->start ||
        (r.end - r.start == best->end - best->start && tie == RangeTie::Later))
      best = r;
  }
  return best;
}

TEST(ScopeRanges, NarrowestOfTheScopeWithBothTieRules) {
  Built b = walk_branches("x()\n");
  AnalysisContext& ctx = b.ctx;
  ctx.scopes.push_back(child_of_root());
  const ScopeIndex s(1);
  ctx.scope_ranges.push_back(ScopeRange{0, 10, s});
  EXPECT_EQ(ir::narrowest_range_of_scope(ctx, s, 5, RangeTie::First)->end, 10u);
  // Appended after the first question: the index takes them in.
  ctx.scope_ranges.push_back(ScopeRange{2, 8, s});
  ctx.scope_ranges.push_back(ScopeRange{3, 9, s});
  ctx.scope_ranges.push_back(ScopeRange{1, 7, ScopeIndex(0)});
  EXPECT_EQ(ir::narrowest_range_of_scope(ctx, s, 5, RangeTie::First)->start, 2u);
  EXPECT_EQ(ir::narrowest_range_of_scope(ctx, s, 5, RangeTie::Later)->start, 3u);
  EXPECT_EQ(ir::narrowest_range_of_scope(ctx, s, 10, RangeTie::Later), std::nullopt);
  for (TextSize offset = 0; offset < 12; ++offset)
    for (ScopeIndex scope : {ScopeIndex(0), s})
      for (RangeTie tie : {RangeTie::First, RangeTie::Later})
        EXPECT_EQ(ir::narrowest_range_of_scope(ctx, scope, offset, tie), scan(ctx, scope, offset, tie)) << offset;
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
