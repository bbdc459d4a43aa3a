// Workspace-relative display of paths.
#include "workspace/display_path.hpp"

#include <gtest/gtest.h>

namespace orvane::workspace {
namespace {

// Strips the first root in list order that contains the path, and returns the path unchanged if
// none does. Because /ws/a stands before /ws, /ws/a/x/y.lua becomes x/y.lua and not a/x/y.lua.
TEST(DisplayPath, RelativeToTheFirstContainingRoot) {
  const std::vector<std::filesystem::path> roots = {"/ws/a", "/ws", "/other/"};
  EXPECT_EQ(display_path_in_workspace("/ws/a/x/y.lua", roots), "x/y.lua");
  EXPECT_EQ(display_path_in_workspace("/ws/ab/y.lua", roots), "ab/y.lua");  // whole components only
  EXPECT_EQ(display_path_in_workspace("/ws/a", roots), "");
  EXPECT_EQ(display_path_in_workspace("/other/z.lua", roots), "z.lua");
  EXPECT_EQ(display_path_in_workspace("/elsewhere/z.lua", roots), "/elsewhere/z.lua");
  // The byte FF cannot occur in UTF-8, so U+FFFD takes its place.
  EXPECT_EQ(display_path_in_workspace("/ws/a/\xFF.lua", roots), "\xEF\xBF\xBD.lua");
  EXPECT_TRUE(path_starts_with("/ws/a//b", "/ws/a/"));
  EXPECT_FALSE(path_starts_with("/ws/ab", "/ws/a"));
}

}  // namespace
}  // namespace orvane::workspace
