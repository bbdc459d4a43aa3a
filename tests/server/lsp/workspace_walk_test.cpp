// The workspace walk: every list it builds comes out in the same order on every machine, and
// it stays inside its root.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "workspace/scan/workspace_indexer.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;

TEST(WorkspaceWalk, FoldersAreVisitedParentsFirstWithSiblingsInByteOrder) {
  test::TempDir dir;
  const fs::path root = dir.path() / "root";
  // Created out of order; byte order puts upper case before lower case and UTF-8 after both.
  for (const char* folder : {"z", "m/q", "\xC3\xA9t\xC3\xA9", "b", "B", "y/x/w", "a", "m/b", "c.d", "c"}) {
    dir.write(fs::path("root") / folder / ".orvanerc.json", "{}");
    dir.write(fs::path("root") / folder / "init.lua", "");
  }
  dir.write("root/a.lua", "");
  const auto scan = workspace::make_file_collecting_indexer()->collect_workspace_files({root});

  std::vector<std::string> folders;
  for (const auto& f : scan.folders) folders.push_back(f.lexically_relative(dir.path()).generic_string());
  const std::vector<std::string> expected = {
      "root", "root/B", "root/a", "root/b", "root/c", "root/c.d", "root/m", "root/m/b", "root/m/q", "root/y",
      "root/y/x", "root/y/x/w", "root/z", "root/\xC3\xA9t\xC3\xA9"};
  EXPECT_EQ(folders, expected);

  std::vector<std::string> configs;
  for (const auto& f : scan.config_files) configs.push_back(f.parent_path().lexically_relative(dir.path()).generic_string());
  std::vector<std::string> folders_with_config(expected.begin(), expected.end());
  std::erase_if(folders_with_config, [](const std::string& f) {
    return f == "root" || f == "root/m" || f == "root/y" || f == "root/y/x";
  });
  EXPECT_EQ(configs, folders_with_config);
  ASSERT_EQ(scan.lua_files.size(), 11u);
  EXPECT_EQ(scan.lua_files.front(), root / "B" / "init.lua");
}

// The commands' walk: links that leave the root are not entered, one inside it lists its
// folder's files once, under their own paths.
TEST(WorkspaceWalk, LinksAreFollowedOnlyInsideTheRoot) {
  test::TempDir dir;
  const fs::path root = dir.path() / "root";
  dir.write("root/lib/x.lua", "");
  dir.write("outside/.orvanerc.json", "{}");
  dir.write("outside/o.lua", "");
  for (const auto& [name, target] : {std::pair<const char*, fs::path>{"a_lib", root / "lib"}, {"out", dir.path() / "outside"},
                                     {"parent", ".."}, {"self", root}}) {
    fs::create_directory_symlink(target, root / name);
  }
  const auto scan = workspace::make_file_collecting_indexer()->collect_workspace_files({root});
  EXPECT_EQ(scan.lua_files, std::vector<fs::path>{root / "lib" / "x.lua"});
  EXPECT_TRUE(scan.config_files.empty());
  std::vector<std::string> folders;
  for (const auto& f : scan.folders) folders.push_back(f.lexically_relative(root).generic_string());
  EXPECT_EQ(folders, (std::vector<std::string>{".", "a_lib", "lib"}));
}

}  // namespace
}  // namespace orvane::server::lsp
