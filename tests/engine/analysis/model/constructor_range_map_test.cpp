// The constructor range map against the hash map it replaced, written with the same calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/analysis/model/constructor_range_map.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis::model {
namespace {

// Every range written and some never written, through each lookup; then the entries,
// each once, equal to the reference's.
void expect_ranges_match(const ConstructorRangeMap& map, const RangeMap<TableIndex>& reference,
                         const std::vector<TextRange>& probes, const char* label) {
  ASSERT_EQ(map.size(), reference.size()) << label;
  ASSERT_EQ(map.empty(), reference.empty()) << label;
  for (TextRange range : probes) {
    const auto want = reference.find(range);
    const auto got = map.find(range);
    ASSERT_EQ(got == map.end(), want == reference.end()) << label << " at " << range.start << "-" << range.end;
    ASSERT_EQ(map.contains(range), want != reference.end()) << label;
    if (want == reference.end()) {
      // For an absent range the iterator is the end, so the loop moves on before the entry is
      // read.
      EXPECT_THROW((void)map.at(range), std::out_of_range) << label;
      continue;
    }
    ASSERT_EQ(got->first, range) << label;
    ASSERT_EQ(got->second, want->second) << label << " at " << range.start << "-" << range.end;
  }
  RangeMap<TableIndex> listed;
  // A range listed twice makes emplace return false; comparing the finished maps alone would hide
  // the repeat.
  for (const auto& [range, table] : map) ASSERT_TRUE(listed.emplace(range, table).second) << label << " twice";
  EXPECT_EQ(listed, reference) << label;
}

// Nested and sibling ranges as a file's constructors give, some written again (a
// constructor lowered twice), some sharing a start or an end with another.
TEST(ConstructorRangeMap, MatchesTheHashMapOverGeneratedWrites) {
  struct Case {
    const char* label;
    std::size_t length;
    int again_percent;
  };
  const Case cases[] = {
      {"one", 1, 0},
      {"fresh ranges past several growths", 700, 0},
      {"many written again", 300, 40},
  };
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> percent(0, 99);
  for (const Case& c : cases) {
    ConstructorRangeMap map;
    RangeMap<TableIndex> reference;
    std::vector<TextRange> written;
    // The second probe ends before it starts, and the third lies far past 2140, the highest end
    // that 700 steps of at most 3 and a length of at most 40 can reach. Neither is ever written,
    // while 0-0 can be.
    std::vector<TextRange> probes{{0, 0}, {5, 3}, {1u << 30, (1u << 30) + 1}};
    TextSize at = 0;
    for (std::size_t i = 0; i < c.length; ++i) {
      TextRange range;
      if (!written.empty() && percent(rng) < c.again_percent) {
        range = written[std::uniform_int_distribution<std::size_t>(0, written.size() - 1)(rng)];
      } else {
        // A step of 0 repeats the previous start, and lengths up to 40 against steps up to 3 make
        // ranges nest and overlap.
        at += std::uniform_int_distribution<TextSize>(0, 3)(rng);
        range = TextRange{at, at + std::uniform_int_distribution<TextSize>(0, 40)(rng)};
        written.push_back(range);
        // Shares its start with a written range but ends one later, so a lookup that compared
        // starts alone would be caught.
        probes.push_back(TextRange{range.start, range.end + 1});
      }
      // The write's number serves as the table, so a rewritten range gets a new value and a stale
      // one shows.
      const TableIndex table(static_cast<std::uint32_t>(i));
      // The reference decides what counts as new, since the fresh branch can also draw a range
      // that was already written.
      const bool fresh = reference.insert_or_assign(range, table).second;
      const auto [it, added] = map.insert_or_assign(range, table);
      ASSERT_EQ(added, fresh) << c.label;
      ASSERT_EQ(it->first, range) << c.label;
      ASSERT_EQ(it->second, table) << c.label;
    }
    probes.insert(probes.end(), written.begin(), written.end());
    expect_ranges_match(map, reference, probes, c.label);
    // A failed ASSERT in the helper returns only from the helper, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;

    // The copy must answer every probe as the original does, entries included.
    const ConstructorRangeMap copy = map;
    expect_ranges_match(copy, reference, probes, c.label);
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.contains(written.front()));
    // After the clear, a range held before must count as new again.
    EXPECT_TRUE(map.insert_or_assign(written.front(), TableIndex(9)).second);
    EXPECT_EQ(map.at(written.front()), TableIndex(9));
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::model
