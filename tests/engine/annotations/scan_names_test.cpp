// The scan's name hash: equal bytes hash equal wherever they sit, and names that differ in any
// byte (the head, the eight-byte words, the tail) or only in length hash apart.
#include "engine/annotations/scan_names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::engine::annotations {
namespace {

TEST(NameHash, EqualBytesAgreeAndNearNamesSpread) {
  const NameHash hash;
  const std::string text = "local frame = frame";
  EXPECT_EQ(hash(std::string_view(text).substr(6, 5)), hash(std::string_view(text).substr(14, 5)));
  EXPECT_EQ(hash(std::string_view("")), hash(std::string_view(text).substr(0, 0)));

  const std::vector<std::string> names = {
      "",         "a",         "b",         "ab",        "ba",          std::string("a\0", 2), "x1",        "x2",
      "abcdefg",  "abcdefh",   "abcdefgh",  "bbcdefgh",  "abcdefgi",    "abcdefghi", "abcdefghj", "abcdefgha",
      "GetTime",  "GetTimes",  "CreateFrame", "CreateFramf", "_G",      "__index",   "self",      "Self"};
  std::set<std::size_t> seen;
  for (const std::string& name : names) EXPECT_TRUE(seen.insert(hash(name)).second) << '"' << name << '"';

  // The maps the scan builds on it find what was put in.
  NameMap<int> map;
  for (std::size_t i = 0; i < names.size(); ++i) map.emplace(names[i], static_cast<int>(i));
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(*find_name(map, names[i]), static_cast<int>(i));
  EXPECT_EQ(find_name(map, "abcdefghk"), nullptr);
}

}  // namespace
}  // namespace orvane::engine::annotations
