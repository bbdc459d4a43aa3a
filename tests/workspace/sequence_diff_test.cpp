// The deadline-bounded Myers diff: its runs cover both sequences and find a longest common
// subsequence, and a passed deadline still gives a valid answer.
#include "workspace/sequence_diff.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <vector>

namespace orvane::workspace {
namespace {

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
}  // namespace orvane::workspace
