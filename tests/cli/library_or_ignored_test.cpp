// The test that keeps library and ignored files out of the unused-function report.
#include "cli/library_or_ignored.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::cli {
namespace {

using engine::config::ConfigEntry;
using engine::config::ConfigSet;
using engine::config::RootSettings;

ConfigEntry entry(const char* root, std::vector<std::string> outside, std::vector<std::string> inside,
                  std::vector<std::string> ignore) {
  RootSettings settings;
  settings.library_outside = std::move(outside);
  settings.library_inside = std::move(inside);
  settings.ignore_patterns = std::move(ignore);
  return ConfigEntry{root, std::move(settings)};
}

TEST(LibraryOrIgnored, LibraryEntriesInsideAndOutsideTheRootAndIgnorePatterns) {
  ConfigSet config;
  config.add_entry(entry("/ws", {"/shared/libs", "e:/vendor"}, {"Libs", "gen/*.lua"}, {"Tools/**", "scratch.lua"}));
  // A later root: its ignore patterns apply to its own relative paths, whatever the first says.
  config.add_entry(entry("/ws/Sub", {}, {}, {"local.lua"}));
  const LibraryOrIgnored test(config);
  const struct {
    const char* path;
    bool expected;
  } cases[] = {
      {"/shared/libs/Ace.lua", true},       // outside the root, full path
      {"/shared/libsx/Ace.lua", false},     // a plain entry matches whole components only
      {"E:\\vendor\\Lib.lua", true},        // drive letter folded, backslashes turned
      {"/ws/Libs/LibTally/LibTally.lua", true},
      {"/ws/gen/a.lua", true},
      {"/ws/gen/deep/a.lua", false},        // "*" stays within one component
      {"/ws/Tools/x/y.lua", true},
      {"/ws/scratch.lua", true},
      {"/ws/Sub/scratch.lua", false},       // relative to /ws this is Sub/scratch.lua
      {"/ws/Sub/local.lua", true},
      {"/ws/local.lua", false},
      {"/ws/Core.lua", false},
      // The inside entries and the ignore patterns need the path under the root.
      {"/elsewhere/Libs/a.lua", false},
      {"/elsewhere/scratch.lua", false},
      {"/wsx/Libs/a.lua", false},
  };
  for (const auto& c : cases) EXPECT_EQ(test.is_library_or_ignored(c.path), c.expected) << c.path;
}

TEST(LibraryOrIgnored, AnEmptySetClaimsNothing) {
  const ConfigSet config;
  const LibraryOrIgnored test(config);
  for (const char* path : {"/ws/Libs/a.lua", "", "/", "Libs/a.lua", ".github/x.lua"})
    EXPECT_FALSE(test.is_library_or_ignored(path)) << path;
}

}  // namespace
}  // namespace orvane::cli
