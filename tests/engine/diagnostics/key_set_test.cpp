// The open-addressed key set answers as an ordered set does, across growth and reserved
// room, for the extreme keys and for keys that differ only in their low or high bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "engine/diagnostics/key_set.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(KeySet, AnswersAsAnOrderedSet) {
  std::vector<std::uint64_t> keys = {0, ~std::uint64_t{0}, 1, std::uint64_t{1} << 63};
  // Packed ranges (start << 32 | end) and consecutive ids, each met twice.
  for (std::uint64_t i = 0; i < 300; ++i) keys.push_back(i << 32 | (i + 3));
  for (std::uint64_t i = 0; i < 300; ++i) keys.push_back(i);
  std::mt19937_64 random(7);
  for (int i = 0; i < 300; ++i) keys.push_back(random() % 1000);
  const std::vector<std::uint64_t> again = keys;
  keys.insert(keys.end(), again.begin(), again.end());
  std::shuffle(keys.begin(), keys.end(), random);

  for (const std::size_t reserved : {std::size_t{0}, std::size_t{5}, keys.size()}) {
    SCOPED_TRACE(reserved);
    KeySet set;
    set.reserve(reserved);
    std::set<std::uint64_t> expected;
    for (const std::uint64_t key : keys) {
      EXPECT_EQ(set.contains(key), expected.contains(key));
      EXPECT_EQ(set.insert(key), expected.insert(key).second);
      EXPECT_TRUE(set.contains(key));
    }
    EXPECT_EQ(set.size(), expected.size());
    for (std::uint64_t probe = 0; probe < 2000; ++probe) EXPECT_EQ(set.contains(probe), expected.contains(probe));
  }
}

TEST(KeySet, AnEmptySetHoldsNothing) {
  const KeySet set;
  EXPECT_FALSE(set.contains(0));
  EXPECT_FALSE(set.contains(~std::uint64_t{0}));
  EXPECT_EQ(set.size(), 0u);
}

}  // namespace
}  // namespace orvane::engine::diagnostics
