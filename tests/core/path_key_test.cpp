// Path keys: component-wise equality with both separators, and hashes that agree.
#include "core/path_key.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::core {
namespace {

TEST(PathKey, EqualityAndHashAgree) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Repeated separators, "." parts and a trailing separator vanish, so "a//b" and "./a/b" equal
  // "a/b". A ".." is kept as a component and not resolved, hence "a/../b" differs from "b". Case
  // counts, and "" equals "/" because neither has a component.
  const Case cases[] = {
      {"a/b/c.lua", "a/b/c.lua", true},   {"a/b/c.lua", "a\\b\\c.lua", true}, {"a/b/", "a/b", true},
      {"a//b", "a/b", true},              {"./a/b", "a/b", true},             {"a/./b", "a/b", true},
      {"a/b", "a/bc", false},             {"a/b", "a/b/c", false},            {"A/b", "a/b", false},
      {"a/../b", "b", false},             {"", "/", true},                    {"x", "", false},
      // Long paths: separators found eight bytes at a time, and a shared head passed over.
      {"root/addons/Module1/File.lua", "root\\addons\\Module1\\File.lua", true},
      {"abcdefghijkl\\mnop", "abcdefghijkl/mnop", true},
      {"abcdefghijklmnop/", "abcdefghijklmnop", true},
      {"ws/Modules/Group09//Module499.lua", "ws/Modules/Group09/Module499.lua", true},
      {"ws/Modules/Group09/./Module499.lua", "ws/Modules/Group09/Module499.lua", true},
      {"ws/Modules/Group09/Module499.lua", "ws/Modules/Group09/Module500.lua", false},
      {"ws/Modules/Group0/9/Module.lua", "ws/Modules/Group09/Module.lua", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_key_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    // Both argument orders are tried, as either path may be the one with extra separators or the
    // longer tail.
    EXPECT_EQ(path_key_equal(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    // Equal keys must hash alike or a map lookup would miss them. Unequal paths may collide, so
    // nothing is asked of their hashes.
    if (c.equal) {
      EXPECT_EQ(path_key_hash(c.a), path_key_hash(c.b)) << c.a;
    }
  }
  PathMap<int> map;
  // Stored under one spelling and found under two others, which needs the map to use the key hash
  // and key equality together.
  map.emplace("root/addon/", 1);
  EXPECT_EQ(map.count("root\\addon"), 1u);
  EXPECT_EQ(map.find(std::string_view("./root//addon"))->second, 1);
}

// The order is the component lists' order, whatever bytes the paths share.
TEST(PathKey, CompareFollowsComponentLists) {
  // A plain reference for the order: the paths are split into lists that std::vector then compares
  // part by part. The parts are views into the path, so the path must outlive them.
  const auto components = [](std::string_view path) {
    std::vector<std::string_view> parts;
    for_each_path_component(path, [&](std::string_view part) { parts.push_back(part); });
    return parts;
  };
  // Comparing raw bytes would go wrong on "a/b" and "a-b": '-' sorts before '/', yet the component
  // "a" is a prefix of "a-b" and so comes first.
  const std::pair<const char*, const char*> cases[] = {
      {"a/b", "a/b/c"},
      {"a/b", "a-b"},
      {"x/ab/c", "x/a/bc"},
      {"ws/Modules/Group09/Module499.lua", "ws/Modules/Group10/Module1.lua"},
      {"ws/Modules/Group09/Module499.lua", "ws\\Modules\\Group09\\Module499.lua"},
      {"ws/Modules/Group09/Module49", "ws/Modules/Group09/Module49.lua"},
      {"ws/Modules//Group09/Module.lua", "ws/Modules/Group09/Module.lua/"},
  };
  for (const auto& [a, b] : cases) {
    const std::strong_ordering expected = components(a) <=> components(b);
    EXPECT_EQ(path_key_compare(a, b), expected) << a << " vs " << b;
    // Comparing 0 with an ordering reverses it, so less becomes greater and equal stays equal.
    EXPECT_EQ(path_key_compare(b, a), 0 <=> expected) << b << " vs " << a;
  }
}

}  // namespace
}  // namespace orvane::core
