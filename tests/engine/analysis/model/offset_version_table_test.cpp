// The name-offset table against a hash map written with the same calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/analysis/model/offset_version_table.hpp"

namespace orvane::engine::analysis::model {
namespace {

using syntax::TextSize;

struct OffsetWrite {
  TextSize offset;
  std::uint64_t version;
  bool if_absent;
};

// Both sides after the same writes, compared at every offset up to `limit` (so absent
// offsets between and past the written ones are read too) and in iteration order.
void expect_table_matches_map(const OffsetVersionTable& table, const std::unordered_map<TextSize, std::uint64_t>& map,
                 TextSize limit, const std::string& label) {
  for (TextSize offset = 0; offset <= limit; ++offset) {
    const auto it = map.find(offset);
    const std::optional<std::uint64_t> want =
        it == map.end() ? std::nullopt : std::optional<std::uint64_t>(it->second);
    ASSERT_EQ(table.find(offset), want) << label << " at offset " << offset;
  }
  std::vector<std::pair<TextSize, std::uint64_t>> listed;
  table.for_each([&](TextSize o, std::uint64_t v) { listed.push_back({o, v}); });
  const std::map<TextSize, std::uint64_t> sorted(map.begin(), map.end());
  EXPECT_EQ(listed, (std::vector<std::pair<TextSize, std::uint64_t>>(sorted.begin(), sorted.end()))) << label;
}

void apply_to_both(OffsetVersionTable& table, std::unordered_map<TextSize, std::uint64_t>& map, const OffsetWrite& s) {
  if (s.if_absent) {
    table.assign_if_absent(s.offset, s.version);
    map.try_emplace(s.offset, s.version);
  } else {
    table.assign(s.offset, s.version);
    map.insert_or_assign(s.offset, s.version);
  }
}

// Walk-like sequences: mostly rising offsets with repeats, jumps back (a function body
// walked after its block, a join re-pointing an earlier read), and either kind of write.
// A jump back lands anywhere, or with `back_reach` at most that far back.
std::vector<OffsetWrite> walk_like_writes(std::mt19937& rng, std::size_t length, TextSize span, int back_percent,
                            int if_absent_percent, TextSize back_reach = 0) {
  std::vector<OffsetWrite> steps;
  TextSize at = 0;
  std::uniform_int_distribution<int> percent(0, 99);
  for (std::size_t i = 0; i < length; ++i) {
    const int roll = percent(rng);
    if (roll < back_percent) {
      const TextSize low = back_reach == 0 || at < back_reach ? 0 : at - back_reach;
      at = std::uniform_int_distribution<TextSize>(low, back_reach == 0 ? span : at)(rng);
    } else if (roll < back_percent + 20) {
      // the same offset again
    } else at = std::min<TextSize>(span, at + std::uniform_int_distribution<TextSize>(1, 4)(rng));
    steps.push_back(OffsetWrite{at, i, percent(rng) < if_absent_percent});
  }
  return steps;
}

TEST(OffsetVersionTable, AnswersAsAHashMapWrittenWithTheSameCalls) {
  struct Case {
    std::string name;
    std::size_t length;
    TextSize span;
    int back_percent;
    int if_absent_percent;
    TextSize back_reach = 0;
  };
  const std::vector<Case> cases = {
      {"rising with repeats, replacing writes", 300, 400, 0, 0},
      {"rising with repeats, first writes kept", 300, 400, 0, 100},
      {"rising with repeats, both kinds", 300, 400, 0, 50},
      {"a few jumps back", 300, 400, 5, 30},
      {"mostly jumps back over few offsets", 300, 40, 70, 50},
      // A long ordered run, then rising runs back over it, as function bodies are written.
      {"long rising runs, rare jumps back", 3000, 6000, 1, 40},
      // Long enough for the log to be folded while it is written.
      {"re-pointing few offsets many times", 12000, 300, 60, 30},
      // Short steps back, as a join re-points the reads just behind it: sorted in place.
      {"rising runs, short steps back", 6000, 12000, 8, 30, 12},
      {"rising runs, short steps back often", 6000, 12000, 40, 30, 6},
  };
  std::mt19937 rng(1234);
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      const std::vector<OffsetWrite> steps =
          walk_like_writes(rng, c.length, c.span, c.back_percent, c.if_absent_percent, c.back_reach);
      OffsetVersionTable table;
      std::unordered_map<TextSize, std::uint64_t> map;
      // Reads in the middle of the writes, sealed or not, then after the seal, then
      // after more writes behind a seal.
      const std::size_t half = steps.size() / 2;
      for (std::size_t i = 0; i < half; ++i) apply_to_both(table, map, steps[i]);
      expect_table_matches_map(table, map, c.span + 2, c.name + " (first half)");
      for (std::size_t i = half; i < steps.size(); ++i) apply_to_both(table, map, steps[i]);
      expect_table_matches_map(table, map, c.span + 2, c.name + " (all writes)");
      table.seal();
      EXPECT_TRUE(table.sealed());
      expect_table_matches_map(table, map, c.span + 2, c.name + " (sealed)");
      for (const OffsetWrite& s : walk_like_writes(rng, 40, c.span, c.back_percent, c.if_absent_percent, c.back_reach))
        apply_to_both(table, map, s);
      expect_table_matches_map(table, map, c.span + 2, c.name + " (written after the seal)");
      table.seal();
      expect_table_matches_map(table, map, c.span + 2, c.name + " (sealed again)");
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Offsets of every width, so the sort runs all its digit passes (and skips the ones the
// offsets share); runs of one offset keep their order of writes.
TEST(OffsetVersionTable, SortsWideOffsetsAsTheMapWould) {
  struct Case {
    std::string name;
    TextSize low;
    TextSize high;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"whole range", 0, UINT32_MAX, 5000},
      {"high offsets, the top digit shared", 0xFFFF0000u, UINT32_MAX, 3000},
      {"one digit apart", 1u << 22, (1u << 22) + 4000, 3000},
      {"a few offsets, long runs", 100000, 100007, 2000},
  };
  std::mt19937 rng(99);
  for (const Case& c : cases) {
    OffsetVersionTable table;
    std::unordered_map<TextSize, std::uint64_t> map;
    std::uniform_int_distribution<TextSize> pick(c.low, c.high);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<TextSize> written;
    for (std::size_t i = 0; i < c.length; ++i) {
      const TextSize offset = !written.empty() && percent(rng) < 30 ? written[written.size() / 2] : pick(rng);
      written.push_back(offset);
      apply_to_both(table, map, OffsetWrite{offset, i, percent(rng) < 40});
    }
    table.seal();
    std::vector<std::pair<TextSize, std::uint64_t>> listed;
    table.for_each([&](TextSize o, std::uint64_t v) { listed.push_back({o, v}); });
    const std::map<TextSize, std::uint64_t> sorted(map.begin(), map.end());
    EXPECT_EQ(listed, (std::vector<std::pair<TextSize, std::uint64_t>>(sorted.begin(), sorted.end()))) << c.name;
    for (const TextSize offset : written) {
      EXPECT_EQ(table.find(offset), map.at(offset)) << c.name;
      if (offset < UINT32_MAX && !map.contains(offset + 1)) {
        EXPECT_FALSE(table.contains(offset + 1)) << c.name;
      }
    }
  }
}

TEST(OffsetVersionTable, StaysSearchableWhileWritesRiseAndScansAfterAJumpBack) {
  OffsetVersionTable table;
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.find(0), std::nullopt);
  table.assign(5, 1);
  table.assign(5, 2);
  table.assign_if_absent(5, 3);
  table.assign(9, 4);
  EXPECT_TRUE(table.sealed());
  EXPECT_EQ(table.find(5), 2u);
  // A join re-points the earlier read: the log is no longer in order, the answer is the latest write.
  table.assign(5, 7);
  table.assign_if_absent(9, 8);
  EXPECT_FALSE(table.sealed());
  EXPECT_EQ(table.find(5), 7u);
  EXPECT_EQ(table.find(9), 4u);
  EXPECT_FALSE(table.contains(6));
  table.seal();
  EXPECT_EQ(table.find(5), 7u);
  EXPECT_EQ(table.find(9), 4u);
}

}  // namespace
}  // namespace orvane::engine::analysis::model
