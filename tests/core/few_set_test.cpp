// A short-list set over a hash set whose insert answers a bool (the display walk's visited
// set, over a set answering a pair, has its own test with the analysis queries).
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/few_set.hpp"

namespace orvane::core {
namespace {

struct BoolInsertSet {
  std::unordered_set<std::string_view> inner;
  bool insert(std::string_view v) { return inner.insert(v).second; }
  bool contains(std::string_view v) const { return inner.contains(v); }
  bool empty() const { return inner.empty(); }
  std::size_t size() const { return inner.size(); }
  auto begin() const { return inner.begin(); }
  auto end() const { return inner.end(); }
};

TEST(FewSet, SetsWhoseInsertAnswersABool) {
  FewSet<std::string_view, 2, BoolInsertSet> set;
  for (std::string_view v : {"a", "b", "c"}) EXPECT_TRUE(set.insert(v));
  EXPECT_FALSE(set.insert("a"));
  EXPECT_FALSE(set.insert("c"));
  EXPECT_TRUE(set.contains("c"));
  EXPECT_EQ(set.size(), 3u);
  std::vector<std::string_view> seen;
  set.for_each([&](std::string_view v) { seen.push_back(v); });
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string_view>{"a", "b", "c"}));
}

}  // namespace
}  // namespace orvane::core
