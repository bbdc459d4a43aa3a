// The rules' scope index answers what the scan of every scope range answers, on random
// nested, equal and adjacent ranges.
#include "engine/diagnostics/scope_at.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/analysis/names.hpp"

namespace orvane::engine::diagnostics {
namespace {

using analysis::ScopeIndex;
using analysis::TextSize;

// Ranges nested inside [start, end), some repeated, some touching.
void nest(std::mt19937& random, std::vector<analysis::ScopeRange>& out, TextSize start, TextSize end, int depth) {
  if (depth == 0 || end - start < 2) return;
  TextSize at = start;
  while (at < end) {
    const TextSize width = 1 + random() % std::max<TextSize>(1, (end - at));
    const TextSize stop = std::min(end, at + width);
    const ScopeIndex scope(out.size());
    out.push_back({at, stop, scope});
    if (random() % 4 == 0) out.push_back({at, stop, ScopeIndex(out.size())});
    nest(random, out, at, stop, depth - 1);
    at = stop + random() % 3;
  }
}

TEST(ScopeAt, AgreesWithTheScanOnRandomRanges) {
  std::mt19937 random(20261215);
  for (int round = 0; round < 50; ++round) {
    analysis::AnalysisData data;
    data.scope_ranges.push_back({0, 200, ScopeIndex(0)});
    nest(random, data.scope_ranges, 0, 200, 4);
    const ScopeAt scope_at(data);
    for (TextSize offset = 0; offset <= 210; ++offset)
      ASSERT_EQ(scope_at(offset),
                analysis::position_in_scope_range(data, offset, analysis::RangeTie::Later).value_or(ScopeIndex(0)))
          << "round " << round << " offset " << offset;
  }
}

TEST(ScopeAt, NoRangeMeansTheRootScope) { EXPECT_EQ(ScopeAt(analysis::AnalysisData{})(5), ScopeIndex(0)); }

}  // namespace
}  // namespace orvane::engine::diagnostics
