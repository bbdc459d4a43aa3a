// The build context's index of member paths: which segments follow a root and a prefix.
#include "engine/pre_globals/build_context.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records.hpp"

namespace orvane::engine::pre_globals {
namespace {

// Runs of one owner, the same root with another path of the same length next, the same path
// under another root next, an owner met again after others, and a member write (not indexed).
TEST(BuildContext, MemberChildrenFollowEveryRootAndPath) {
  const std::vector<annotations::ExternalGlobal> globals = {
      testing::method_member("Addon", {"ui", "frames"}, "Show"),
      testing::method_member("Addon", {"ui", "frames"}, "Hide"),
      testing::field_member("Addon", {"ui", "frames"}, "count", testing::number_value("1")),
      testing::method_member("Addon", {"ui", "menus"}, "Open"),
      testing::method_member("Other", {"ui", "menus"}, "Open"),
      testing::method_member("Addon", {"ui", "bars"}, "Show"),
      testing::member_write("Addon", {"db"}, "x"),
      testing::method_member("Addon", {"ui"}, "Top"),
      testing::method_member("Addon", {"ui", "frames"}, "Again"),
      testing::field_member("Solo", {"cfg"}, "on", testing::number_value("1")),
  };
  const BuildContext context = build_context(globals, {});

  struct Case {
    const char* root;
    std::vector<std::string> prefix;
    const char* segment;
    bool expected;
  };
  const Case cases[] = {
      {"Addon", {}, "ui", true},
      {"Addon", {"ui"}, "frames", true},
      {"Addon", {"ui"}, "bars", true},
      {"Addon", {"ui"}, "menus", true},
      {"Other", {}, "ui", true},
      {"Other", {"ui"}, "menus", true},
      {"Other", {"ui"}, "frames", false},
      {"Solo", {}, "cfg", true},
      {"Addon", {"ui", "frames"}, "Show", false},
      {"Addon", {}, "db", false},
      {"Addon", {}, "frames", false},
      {"Nobody", {}, "ui", false},
  };
  for (const Case& c : cases) {
    std::string prefix;
    for (const std::string& s : c.prefix) prefix += "." + s;
    EXPECT_EQ(context.has_child(c.root, c.prefix, c.segment), c.expected)
        << c.root << prefix << " -> " << c.segment;
  }
}

}  // namespace
}  // namespace orvane::engine::pre_globals
