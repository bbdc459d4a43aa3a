// The open-addressed pair set answers as an ordered set of owned pairs does.
#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/pre_globals/workspace/text_pair_set.hpp"

namespace orvane::engine::pre_globals::workspace {
namespace {

TEST(TextPairSet, PairsCompareByTextNotAddressOrSplit) {
  TextPairSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains("a", "b"));
  const std::string owner = "Frame";
  const std::string copy = owner;  // equal text at another address
  EXPECT_TRUE(set.insert(owner, "Show"));
  EXPECT_FALSE(set.insert(copy, "Show"));
  // The same bytes split elsewhere, swapped, or with an empty side are other pairs.
  struct Case {
    std::string_view first;
    std::string_view second;
  };
  for (const Case& c : {Case{"FrameS", "how"}, Case{"Show", "Frame"}, Case{"", "FrameShow"}, Case{"FrameShow", ""},
                        Case{"", ""}}) {
    EXPECT_FALSE(set.contains(c.first, c.second)) << c.first << "|" << c.second;
    EXPECT_TRUE(set.insert(c.first, c.second)) << c.first << "|" << c.second;
    EXPECT_FALSE(set.insert(c.first, c.second)) << c.first << "|" << c.second;
  }
  EXPECT_EQ(set.size(), 6u);
  EXPECT_TRUE(set.contains(copy, "Show"));
}

// Many pairs across growth, from an empty set and from a small reserve: each insert reports
// what an ordered set of owned copies reports, and every pair is found after the last growth.
TEST(TextPairSet, MatchesOrderedSetThroughGrowth) {
  for (const std::size_t reserved : {std::size_t{0}, std::size_t{3}, std::size_t{5000}}) {
    std::mt19937 random(static_cast<std::uint32_t>(reserved + 7));
    std::deque<std::string> texts;  // stable addresses for the borrowed views
    std::set<std::pair<std::string, std::string>> expected;
    TextPairSet set;
    set.reserve(reserved);
    for (int i = 0; i < 6000; ++i) {
      // Few distinct names, so repeats are common; lengths cross the 8- and 16-byte reads.
      const std::string& first = texts.emplace_back("Owner" + std::string(random() % 14, 'x') + std::to_string(random() % 40));
      const std::string& second = texts.emplace_back("m" + std::to_string(random() % 30));
      const bool added = expected.emplace(first, second).second;
      ASSERT_EQ(set.insert(first, second), added) << first << "|" << second;
    }
    EXPECT_EQ(set.size(), expected.size());
    for (const auto& [first, second] : expected) EXPECT_TRUE(set.contains(first, second));
    EXPECT_FALSE(set.contains("Owner", "m0"));
  }
}

}  // namespace
}  // namespace orvane::engine::pre_globals::workspace
