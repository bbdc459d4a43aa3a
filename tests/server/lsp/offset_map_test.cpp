// Offset maps between two versions of a text, and the diff under them.
#include "server/lsp/offset_map.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "server/lsp/sequence_diff.hpp"

namespace orvane::server::lsp {
namespace {

TEST(OffsetMap, UnchangedTextMapsToItself) {
  auto map = OffsetMap::build("a\nb\n", "a\nb\n");
  EXPECT_TRUE(map.entries().empty());
  EXPECT_EQ(map.map_range(1, 3), (std::pair<std::size_t, std::size_t>{1, 3}));
  EXPECT_EQ(map.map_range(99, 100), (std::pair<std::size_t, std::size_t>{4, 4}));
}

TEST(OffsetMap, LineEndingsOnlyDifferPerLine) {
  const std::string lf = "local a\nlocal b\n";
  const std::string crlf = "local a\r\nlocal b\r\n";
  auto map = OffsetMap::build(lf, crlf);
  ASSERT_EQ(map.entries().size(), 2u);
  EXPECT_EQ(map.entries()[0], (OffsetMap::Entry{7, 8, 7, 9}));
  // "b" of the second line: offset 14 -> 15.
  EXPECT_EQ(map.map_range(14, 15), (std::pair<std::size_t, std::size_t>{15, 16}));
}

TEST(OffsetMap, EditsInsideALineAreRefinedToCharacters) {
  const std::string before = "local value = compute(1)\nreturn value\n";
  const std::string after = "local value = compute(42)\nreturn value\n";
  auto map = OffsetMap::build(before, after);
  ASSERT_EQ(map.entries().size(), 1u);
  EXPECT_EQ(map.entries()[0], (OffsetMap::Entry{22, 23, 22, 24}));
  // "return" moves by one byte; "local" stays.
  EXPECT_EQ(map.map_range(25, 31), (std::pair<std::size_t, std::size_t>{26, 32}));
  EXPECT_EQ(map.map_range(0, 5), (std::pair<std::size_t, std::size_t>{0, 5}));
  // A range starting inside the change starts at the change's beginning in the target.
  EXPECT_EQ(map.map_range(22, 24), (std::pair<std::size_t, std::size_t>{22, 25}));
}

TEST(OffsetMap, PureInsertions) {
  auto map = OffsetMap::build("ab\ncd\n", "ab\nNEW\ncd\n");
  ASSERT_EQ(map.entries().size(), 1u);
  EXPECT_EQ(map.entries()[0], (OffsetMap::Entry{3, 3, 3, 7}));
  // A range starting at the insertion moves past it; one ending there stays before it.
  EXPECT_EQ(map.map_range(3, 5), (std::pair<std::size_t, std::size_t>{7, 9}));
  EXPECT_EQ(map.map_range(0, 3), (std::pair<std::size_t, std::size_t>{0, 3}));
}

TEST(OffsetMap, MultiByteCharactersAreNeverSplit) {
  auto map = OffsetMap::build("x = \"\xC3\xA9\"\n", "x = \"\xC3\xA8\"\n");
  ASSERT_EQ(map.entries().size(), 1u);
  EXPECT_EQ(map.entries()[0], (OffsetMap::Entry{5, 7, 5, 7}));
}

TEST(SequenceDiff, RunsCoverBothSidesAndEqualRunsReallyMatch) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<int> a, b;
    for (int i = 0, n = static_cast<int>(rng() % 30); i < n; ++i) a.push_back(static_cast<int>(rng() % 4));
    for (int i = 0, n = static_cast<int>(rng() % 30); i < n; ++i) b.push_back(static_cast<int>(rng() % 4));
    auto runs = diff_sequences(a, b, std::equal_to<>{}, std::chrono::steady_clock::now() + std::chrono::seconds(5));
    std::size_t i = 0, j = 0, equal = 0;
    for (const auto& r : runs) {
      if (r.equal) {
        ASSERT_EQ(r.source_count, r.target_count);
        for (std::size_t k = 0; k < r.source_count; ++k) ASSERT_EQ(a[i + k], b[j + k]);
        equal += r.source_count;
      }
      i += r.source_count;
      j += r.target_count;
    }
    ASSERT_EQ(i, a.size());
    ASSERT_EQ(j, b.size());
    // Myers finds a longest common subsequence: check against the classic table.
    std::vector<std::vector<std::size_t>> lcs(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t x = a.size(); x-- > 0;)
      for (std::size_t y = b.size(); y-- > 0;)
        lcs[x][y] = a[x] == b[y] ? lcs[x + 1][y + 1] + 1 : std::max(lcs[x + 1][y], lcs[x][y + 1]);
    ASSERT_EQ(equal, lcs[0][0]);
  }
}

TEST(SequenceDiff, APassedDeadlineGivesACoarseButValidResult) {
  std::vector<int> a(2000), b(2000);
  for (int i = 0; i < 2000; ++i) {
    a[i] = i;
    b[i] = 2000 - i;
  }
  a[0] = b[0] = -1;
  auto runs = diff_sequences(a, b, std::equal_to<>{}, std::chrono::steady_clock::now() - std::chrono::seconds(1));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].equal);
  EXPECT_FALSE(runs[1].equal);
  EXPECT_EQ(runs[1].source_count, 1999u);
}

}  // namespace
}  // namespace orvane::server::lsp
