// Leaving a text out of a restricted warm-up: only whole identifiers count as mentions.
#include "workspace/background/mentions_none_of.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orvane::workspace {
namespace {

TEST(MentionsNoneOf, WholeIdentifiersOnly) {
  struct Case {
    const char* text;
    std::set<std::string> names;
    bool none;
  };
  const Case cases[] = {
      {"local a = MyFoo + Foo_bar", {"Foo"}, true},
      {"return Foo.x", {"Foo"}, false},
      {"f(Foo)", {"Foo"}, false},
      {"Foo = 1", {"Foo"}, false},
      {"return Foo", {"Foo"}, false},
      {"xab ab", {"ab"}, false},  // the second occurrence counts
      {"xabab_", {"ab"}, true},   // overlapping tries, none standalone
      {"caf\xC3\xA9 Foo\xC3\xA9", {"Foo"}, false},  // non-ASCII bytes separate identifiers
      {"anything", {}, true},
      {"anything", {""}, true},
      {"ab", {"abc"}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(mentions_none_of(c.text, c.names), c.none) << c.text;
}

}  // namespace
}  // namespace orvane::workspace
