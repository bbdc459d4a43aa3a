// The scope locator answers what the scan of every scope range answers, for every
// offset and both tie rules, on nested, equal, adjacent and empty ranges.
#include <gtest/gtest.h>

#include <vector>

#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::analysis {
namespace {

TEST(ScopeLocator, AgreesWithTheScanEverywhere) {
  AnalysisData data;
  data.scope_ranges = {
      {0, 100, ScopeIndex(0)},  {10, 40, ScopeIndex(1)}, {10, 40, ScopeIndex(2)},  // equal widths: a tie
      {20, 30, ScopeIndex(3)},  {40, 60, ScopeIndex(4)}, {45, 45, ScopeIndex(5)},  // adjacent, empty
      {50, 120, ScopeIndex(6)}, {55, 58, ScopeIndex(7)}, {90, 95, ScopeIndex(8)},   // overlapping
  };
  for (const RangeTie tie : {RangeTie::Later, RangeTie::First}) {
    const ScopeLocator locator(data, tie);
    for (TextSize offset = 0; offset <= 125; ++offset)
      EXPECT_EQ(locator.at(offset), position_in_scope_range(data, offset, tie)) << offset;
  }
  EXPECT_EQ(ScopeLocator(AnalysisData{}).at(3), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis
