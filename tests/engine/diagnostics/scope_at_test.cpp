// The rules' scope index answers what the scan of every scope range answers, on random
// nested, equal and adjacent ranges, in any order of asking.
#include "engine/diagnostics/scope_at.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <utility>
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

// It remembers where it last answered: offsets asked out of order, in long jumps forward
// and backward, and past every range still get the scan's answer.
TEST(ScopeAt, AnswersAreTheSameInAnyOrderOfAsking) {
  std::mt19937 random(20261218);
  std::vector<TextSize> ascending;
  for (TextSize offset = 0; offset <= 330; ++offset) ascending.push_back(offset);
  std::vector<TextSize> descending(ascending.rbegin(), ascending.rend());
  std::vector<TextSize> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  std::vector<TextSize> strides;
  for (TextSize offset = 0; offset <= 330; offset += 37) strides.push_back(offset);
  for (TextSize offset = 1; offset <= 330; offset += 53) strides.push_back(offset);
  const std::vector<std::pair<const char*, const std::vector<TextSize>*>> orders = {
      {"ascending", &ascending}, {"descending", &descending}, {"shuffled", &shuffled}, {"strides", &strides}};
  for (int round = 0; round < 30; ++round) {
    analysis::AnalysisData data;
    data.scope_ranges.push_back({10, 300, ScopeIndex(0)});
    nest(random, data.scope_ranges, 10, 300, 5);
    for (const auto& [name, offsets] : orders) {
      const ScopeAt scope_at(data);
      for (const TextSize offset : *offsets) {
        const std::optional<ScopeIndex> scan = analysis::position_in_scope_range(data, offset, analysis::RangeTie::Later);
        ASSERT_EQ(scope_at.innermost(offset), scan) << name << ", round " << round << ", offset " << offset;
        ASSERT_EQ(scope_at(offset), scan.value_or(ScopeIndex(0))) << name << ", round " << round << ", offset " << offset;
      }
    }
  }
}

TEST(ScopeAt, NoRangeMeansTheRootScope) { EXPECT_EQ(ScopeAt(analysis::AnalysisData{})(5), ScopeIndex(0)); }

}  // namespace
}  // namespace orvane::engine::diagnostics
