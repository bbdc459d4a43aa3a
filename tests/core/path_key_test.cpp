// Path keys: component-wise equality with both separators, and hashes that agree.
#include "core/path_key.hpp"

#include <gtest/gtest.h>

namespace orvane::core {
namespace {

TEST(PathKey, EqualityAndHashAgree) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"a/b/c.lua", "a/b/c.lua", true},   {"a/b/c.lua", "a\\b\\c.lua", true}, {"a/b/", "a/b", true},
      {"a//b", "a/b", true},              {"./a/b", "a/b", true},             {"a/./b", "a/b", true},
      {"a/b", "a/bc", false},             {"a/b", "a/b/c", false},            {"A/b", "a/b", false},
      {"a/../b", "b", false},             {"", "/", true},                    {"x", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_key_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(path_key_equal(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    if (c.equal) {
      EXPECT_EQ(path_key_hash(c.a), path_key_hash(c.b)) << c.a;
    }
  }
  PathMap<int> map;
  map.emplace("root/addon/", 1);
  EXPECT_EQ(map.count("root\\addon"), 1u);
  EXPECT_EQ(map.find(std::string_view("./root//addon"))->second, 1);
}

}  // namespace
}  // namespace orvane::core
