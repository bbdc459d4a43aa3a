// Path patterns: wildcard and plain matching, lexical normalisation, and the
// component-wise path comparison the settings queries use.
#include "engine/config/path_patterns.hpp"

#include <gtest/gtest.h>

#include "engine/config/path_key.hpp"

namespace orvane::engine::config {
namespace {

TEST(PathPatterns, MatchTable) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"**/*.lua", "a.lua", true},        {"**/*.lua", "x/a.lua", true},      {"**/*.lua", "x/y/a.lua", true},
      {"**/*.lua", "x/a.luac", false},    {"build/**", "build", true},        {"build/**", "build/a.lua", true},
      {"build/**", "build/x/y.lua", true}, {"build/*", "build/a.lua", true},  {"build/*", "build", false},
      {"build/*", "build/x/y.lua", false}, {"*.lua", "a.lua", true},          {"*.lua", "x/a.lua", false},
      {"test?/*", "test1/a.lua", true},   {"test?/*", "test/a.lua", false},   {"test?/*", "test12/a.lua", false},
      {"Libs/**", "libs/a.lua", false},   {"libs\\**", "libs/a.lua", false},  {"libs/", "libs", true},
      {"libs/", "libs/a.lua", true},      {"libs/", "libsx", false},          {"libs", "libs", true},
      {"libs", "libs/x/y.lua", true},     {"libs", "libs2/a.lua", false},     {"libs", "my/libs/a.lua", false},
      {"a.lua", "a.lua", true},           {"a.lua", "a.lua/b", true},         {"a.lua", "x/a.lua", false},
      {"libs", "./libs/a.lua", false},    {"", "", true},                     {"", "/abs", true},
      {"**/gen/**", "a/gen/b/c.lua", true}, {"a/**/b", "a/x/y/b", true},      {"a/**/b", "a/x/y/c", false},
      {"*a*b*", "xxaxxbxx", true},        {"?", "\xC3\xA9", false},           {"??", "\xC3\xA9", true},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> patterns{c.pattern};
    EXPECT_EQ(path_matches_patterns(patterns, c.path), c.matches) << c.pattern << " vs " << c.path;
  }
  // An empty list matches nothing, whereas a list holding an empty pattern matches every path
  // tried above.
  EXPECT_FALSE(path_matches_patterns({}, "a.lua"));
  // Backslashes in the path become separators.
  EXPECT_TRUE(path_matches_patterns(std::vector<std::string>{"libs/**"}, "libs\\x.lua"));
}

TEST(PathPatterns, PathologicalPatternsStayFast) {
  const std::string path = std::string(2000, 'a');
  // The path has no "b", so a matcher that tried every way of sharing 2000 characters among 200
  // stars would practically never finish.
  const std::vector<std::string> patterns{std::string(200, '*') + "b", "**/**/**/**/**/x"};
  EXPECT_FALSE(path_matches_patterns(patterns, path));
  std::string deep;
  for (int i = 0; i < 500; ++i) deep += "d/";
  EXPECT_FALSE(path_matches_patterns(patterns, deep + "y"));
}

TEST(PathPatterns, NormalizeLexically) {
  struct Case {
    const char* in;
    const char* out;
  };
  // ".." removes the component before it. At the root there is none and it vanishes, in a relative
  // path it stays in front. "a/.." leaves an empty path, not ".".
  const Case cases[] = {
      {"/proj/libs/../shared", "/proj/shared"}, {"/proj/../../x", "/x"}, {"../../x", "../../x"},
      {"a/./b", "a/b"},                         {"./a", "a"},            {"a/..", ""},
      {"a//b/", "a/b"},                         {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_path_lexically(c.in).native(), c.out) << c.in;
}

TEST(PathKey, ComponentWiseContainment) {
  EXPECT_TRUE(path_contains("/ws", "/ws/a.lua"));
  // Doubled slashes and "." don't count as components.
  EXPECT_TRUE(path_contains("/ws", "//ws/./sub/b.lua"));
  EXPECT_TRUE(path_contains("/ws", "/ws"));
  EXPECT_TRUE(path_contains("/ws/", "/ws/x"));
  EXPECT_FALSE(path_contains("/ws", "/wsx/a.lua"));
  EXPECT_FALSE(path_contains("/ws", "/WS/a.lua"));
  EXPECT_FALSE(path_contains("/ws/a", "/ws"));
  // The root directory counts as a component: "/", "ws" and "addon" make three.
  EXPECT_EQ(path_depth("/ws/addon"), 3u);
  EXPECT_TRUE(path_equal("/a//b/./c/", "/a/b/c"));
  // ".." is an ordinary component here; nothing is resolved, in contrast to
  // normalize_path_lexically.
  EXPECT_FALSE(path_equal("/a/b/../c", "/a/c"));
  // Paths that compare equal must hash equally, or a hash table would miss an entry spelled
  // differently.
  EXPECT_EQ(PathHash{}("/a//b/"), PathHash{}("/a/b"));
  EXPECT_EQ(path_relative_to("/ws", "/ws/x/y.lua").native(), "x/y.lua");
  EXPECT_EQ(path_final_component("/ws/.github/"), ".github");
  EXPECT_EQ(path_parent("/ws/x").native(), "/ws");
  EXPECT_EQ(path_parent("/ws").native(), "/");
  // The parent of the root is empty and not the root again, so a walk upwards can end there.
  EXPECT_TRUE(path_parent("/").empty());
}

}  // namespace
}  // namespace orvane::engine::config
