// The offset log answers as a map written with the same calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/model/offset_log.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::model {
namespace {

using syntax::TextSize;

TEST(OffsetLog, AnswersAsAMapWrittenInTheSameOrder) {
  struct Case {
    std::string label;
    std::vector<std::pair<TextSize, std::uint32_t>> writes;
  };
  std::vector<Case> cases = {
      {"rising", {{3, 1}, {9, 2}, {20, 3}}},
      {"the last offset again", {{3, 1}, {9, 2}, {9, 5}}},
      {"an earlier offset again", {{3, 1}, {9, 2}, {3, 7}, {20, 3}}},
      {"falling", {{20, 1}, {9, 2}, {0, 3}, {9, 4}}},
  };
  // Past several storage blocks, with rewrites of offsets from the first one.
  Case many{"many", {}};
  // Offsets run 0, 3, ..., 2097 with the index as value, so the two rewrites below replace value 1
  // at offset 3 and value 200 at offset 600.
  for (TextSize i = 0; i < 700; ++i) many.writes.push_back({i * 3, i});
  many.writes.push_back({3, 9000});
  many.writes.push_back({600, 9001});
  cases.push_back(many);
  for (const Case& c : cases) {
    OffsetLog<std::uint32_t> log;
    std::map<TextSize, std::uint32_t> want;
    for (const auto& [offset, value] : c.writes) {
      log.insert_or_assign(offset, value);
      want.insert_or_assign(offset, value);
    }
    // Size counts distinct offsets, not writes: "an earlier offset again" makes four writes but
    // expects 3.
    EXPECT_EQ(log.size(), want.size()) << c.label;
    // The bound lies past 2097, the largest offset written, so gaps between written offsets and
    // offsets beyond the last one are read as misses too.
    for (TextSize offset = 0; offset <= 2101; ++offset) {
      const auto it = want.find(offset);
      const std::uint32_t* found = log.find(offset);
      // Must stop the test on a mismatch: a hit in the log alone would make the next line
      // dereference want.end().
      ASSERT_EQ(found != nullptr, it != want.end()) << c.label << " at " << offset;
      if (found) EXPECT_EQ(*found, it->second) << c.label << " at " << offset;
    }
  }
}

TEST(OffsetLog, EmptyAndMissingOffsets) {
  OffsetLog<std::uint32_t> log;
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(log.size(), 0u);
  EXPECT_FALSE(log.contains(0));
  EXPECT_THROW((void)log.at(0), platform::InvariantError);
  log.insert_or_assign(4, 1);
  EXPECT_EQ(log.at(4), 1u);
  EXPECT_THROW((void)log.at(5), platform::InvariantError);

  OffsetLogSet set;
  set.insert(8);
  set.insert(8);
  // A smaller offset between the repeats of 8: the last insert repeats an offset that is no longer
  // the latest one written.
  set.insert(2);
  set.insert(8);
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.contains(2));
  EXPECT_TRUE(set.contains(8));
  EXPECT_FALSE(set.contains(3));
}

// The IR state is copied whole: a copy answers alike, and writes to it or to the original
// stay apart, across a partly filled last block.
TEST(OffsetLog, CopiesAreIndependent) {
  OffsetLog<std::uint32_t> log;
  for (TextSize i = 0; i < 600; ++i) log.insert_or_assign(i, i + 1);
  OffsetLog<std::uint32_t> copy = log;
  ASSERT_EQ(copy.size(), 600u);
  for (TextSize i = 0; i < 600; ++i) ASSERT_EQ(copy.at(i), i + 1) << i;
  // One overwrite and one new offset in the copy, then an overwrite in the original; each is
  // checked from the other side, where offset 5 still reads 6 and offset 7 still reads 8.
  copy.insert_or_assign(5, 77);
  copy.insert_or_assign(900, 78);
  log.insert_or_assign(7, 79);
  EXPECT_EQ(log.at(5), 6u);
  EXPECT_FALSE(log.contains(900));
  EXPECT_EQ(copy.at(7), 8u);
  EXPECT_EQ(copy.at(5), 77u);

  OffsetLog<std::uint32_t> small;
  small.insert_or_assign(1, 2);
  // Assigning over a longer log drops its 601 entries, so 900 must not linger.
  copy = small;
  EXPECT_EQ(copy.size(), 1u);
  EXPECT_FALSE(copy.contains(900));
  // Self-assignment must keep the single entry.
  copy = copy;
  EXPECT_EQ(copy.at(1), 2u);
}

}  // namespace
}  // namespace orvane::engine::analysis::model
