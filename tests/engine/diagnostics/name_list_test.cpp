// The packed name list reads like the ordered set of its names, whatever the insertion order.
#include "engine/diagnostics/name_list.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace orvane::engine::diagnostics {
namespace {

std::vector<std::string> names_of(const NameList& list) { return {list.begin(), list.end()}; }

TEST(NameList, InsertKeepsSetOrderAndDropsRepeats) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"only"},
      {"b", "a", "c"},
      {"same", "same", "same"},
      // Prefixes, the empty name and bytes above 0x7f sort as the set sorts them.
      {"ab", "a", "abc", "", "\xc3\xa9t\xc3\xa9", "Z", "a"},
      {"M:g", "M.f", "Frame:Show", "M.f", "A"},
  };
  for (const auto& inserted : cases) {
    NameList list;
    for (const std::string& name : inserted) list.insert(name);
    const std::set<std::string> set(inserted.begin(), inserted.end());
    const std::vector<std::string> expected(set.begin(), set.end());
    EXPECT_EQ(names_of(list), expected);
    EXPECT_EQ(list.size(), set.size());
    // Built from the set in one go: equal to the list built name by name.
    EXPECT_EQ(NameList(set), list);
    for (const std::string& name : set) EXPECT_TRUE(list.contains(name)) << name;
  }
}

TEST(NameList, ContainsOnlyWholeNames) {
  const NameList list{"Widget:draw", "Helper", "M.run"};
  EXPECT_TRUE(list.contains("Helper"));
  EXPECT_TRUE(list.contains("M.run"));
  // Neighbouring names share one buffer: no prefix, suffix or join of two names matches.
  for (const char* absent : {"Help", "elper", "HelperM.run", "M.", "", "Widget", "zzz"}) {
    EXPECT_FALSE(list.contains(absent)) << absent;
  }
  EXPECT_FALSE(NameList().contains(""));
  EXPECT_NE(list, (NameList{"Helper", "M.run"}));
  EXPECT_NE((NameList{"ab", "c"}), (NameList{"a", "bc"}));  // same bytes, other names
}

}  // namespace
}  // namespace orvane::engine::diagnostics
