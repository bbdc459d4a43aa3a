// The scope locator answers what the scan of every scope range answers, for every
// offset and both tie rules, on nested, equal, adjacent and empty ranges, whether it is
// built at once or takes the ranges in as they are appended.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::analysis {
namespace {

const std::vector<ScopeRange> MIXED = {
    {0, 100, ScopeIndex(0)},  {10, 40, ScopeIndex(1)}, {10, 40, ScopeIndex(2)},  // equal widths: a tie
    {20, 30, ScopeIndex(3)},  {40, 60, ScopeIndex(4)}, {45, 45, ScopeIndex(5)},  // adjacent, empty
    {50, 120, ScopeIndex(6)}, {55, 58, ScopeIndex(7)}, {90, 95, ScopeIndex(8)},   // overlapping
};

void expect_agrees(const ScopeLocator& locator, const AnalysisData& data, RangeTie tie, TextSize last) {
  for (TextSize offset = 0; offset <= last; ++offset)
    ASSERT_EQ(locator.at(offset), position_in_scope_range(data, offset, tie)) << "offset " << offset;
}

// Nested blocks as a walk appends them (outer first), with what the walk never makes but
// the index must still get right: repeated ranges, siblings that touch, empty ranges,
// equal widths that only overlap, and inner ranges appended before outer ones.
std::vector<ScopeRange> generated_ranges(std::uint32_t seed) {
  std::uint32_t state = seed;
  auto next = [&](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  std::vector<ScopeRange> ranges;
  auto scope = [&] { return ScopeIndex(ranges.size()); };
  std::vector<std::pair<TextSize, TextSize>> open{{0, 400}};
  while (!open.empty() && ranges.size() < 120) {
    const auto [start, end] = open.back();
    open.pop_back();
    ranges.push_back(ScopeRange{start, end, scope()});
    switch (next(6)) {
      case 0: ranges.push_back(ScopeRange{start, end, scope()}); break;                   // the same block again
      case 1: ranges.push_back(ScopeRange{start + 1, start + 1, scope()}); break;         // empty
      case 2: ranges.push_back(ScopeRange{start + 1, end + 1, scope()}); break;           // equal width, shifted
      case 3: if (start > 3) ranges.insert(ranges.end() - 1, ScopeRange{start - 3, start + 2, scope()}); break;
      default: break;
    }
    if (end - start < 4) continue;
    // Two or three children that touch, with or without a gap.
    const TextSize width = end - start;
    const TextSize a = start + next(width / 4 + 1);
    const TextSize b = a + 1 + next((end - a) / 2 + 1);
    const TextSize c = next(2) ? b : b + 1;
    if (b < end) open.push_back({a, b});
    if (c < end) open.push_back({c, end - next(2)});
  }
  return ranges;
}

TEST(ScopeLocator, AgreesWithTheScanEverywhere) {
  AnalysisData data;
  data.scope_ranges = MIXED;
  for (const RangeTie tie : {RangeTie::Later, RangeTie::First}) expect_agrees(ScopeLocator(data, tie), data, tie, 125);
  EXPECT_EQ(ScopeLocator(AnalysisData{}).at(3), std::nullopt);
}

// Built over a prefix and extended by one range at a time, it agrees with the scan after
// every append, on generated nestings and on the mixed ranges in both orders.
TEST(ScopeLocator, ExtendedRangeByRangeAgreesWithTheScan) {
  std::vector<std::vector<ScopeRange>> cases{MIXED, std::vector<ScopeRange>(MIXED.rbegin(), MIXED.rend())};
  for (std::uint32_t seed = 1; seed <= 12; ++seed) cases.push_back(generated_ranges(seed));
  for (const std::vector<ScopeRange>& ranges : cases) {
    for (const RangeTie tie : {RangeTie::Later, RangeTie::First}) {
      AnalysisData data;
      data.scope_ranges.assign(ranges.begin(), ranges.begin() + 1);
      ScopeLocator locator(data, tie);
      for (std::size_t n = 2; n <= ranges.size(); ++n) {
        data.scope_ranges.push_back(ranges[n - 1]);
        EXPECT_FALSE(locator.covers(data));
        locator.extend(data);
        ASSERT_TRUE(locator.covers(data));
        SCOPED_TRACE(::testing::Message() << "after " << n << " of " << ranges.size() << " ranges");
        expect_agrees(locator, data, tie, 405);
      }
      // Several ranges taken in at once from an empty start.
      AnalysisData fresh;
      ScopeLocator from_empty(fresh, tie);
      fresh.scope_ranges = ranges;
      from_empty.extend(fresh);
      expect_agrees(from_empty, fresh, tie, 405);
    }
  }
}

// Asked between appends, the context's locator is brought up to date (built on first
// use, then extended), so built_scope_locator finds it; one that another analysis
// shares is left as it was, and a list that shrank gets a new one.
TEST(ScopeLocator, CurrentLocatorFollowsTheRanges) {
  AnalysisData data;
  EXPECT_EQ(built_scope_locator(data), nullptr);
  const std::vector<ScopeRange> ranges = generated_ranges(7);
  for (std::size_t n = 0; n < ranges.size(); ++n) {
    data.scope_ranges.push_back(ranges[n]);
    if (n % 3 == 0) continue;  // several ranges taken in at once too
    const ScopeLocator& current = current_scope_locator(data);
    ASSERT_EQ(built_scope_locator(data), &current);
    if (n % 9 == 1) expect_agrees(current, data, RangeTie::Later, 405);
  }
  const ScopeLocator* extended = &current_scope_locator(data);
  expect_agrees(*extended, data, RangeTie::Later, 405);

  AnalysisData copy = data;
  copy.scope_ranges.push_back(ScopeRange{5, 6, ScopeIndex(999)});
  EXPECT_EQ(current_scope_locator(copy).at(5), ScopeIndex(999));
  EXPECT_EQ(built_scope_locator(data), extended);
  EXPECT_EQ(extended->at(5), position_in_scope_range(data, 5));

  data.scope_ranges.resize(3);
  EXPECT_EQ(built_scope_locator(data), nullptr);
  expect_agrees(current_scope_locator(data), data, RangeTie::Later, 405);
}

}  // namespace
}  // namespace orvane::engine::analysis
