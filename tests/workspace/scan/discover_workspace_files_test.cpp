// Workspace discovery over real folders: order, extensions, exclusions, links, nested and
// repeated roots, add-on roots, and the configuration the walk loads on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "workspace/discovery/discover_workspace_files.hpp"
#include "workspace/scan/scan_workspace_once.hpp"

namespace orvane::workspace {
namespace {

namespace fs = std::filesystem;
using engine::config::ConfigSet;
using Names = std::vector<std::string>;

// The conversion is purely textual, so links are not resolved and a file reached through one would
// show the link's name.
Names relative(const std::vector<fs::path>& paths, const fs::path& base) {
  Names out;
  for (const auto& p : paths) out.push_back(p.lexically_relative(base).generic_string());
  return out;
}

TEST(DiscoverWorkspaceFiles, DepthFirstInByteOrderWithExactExtensions) {
  test::TempDir dir;
  // Near misses are mixed in: "Init.LUA" and "UI.XML" differ in case, "notes.lua.bak" ends in
  // another extension, and ".lua" has no stem.
  for (const char* name : {"b.lua", "a/z.lua", "a/ui.xml", "B.lua", "Init.LUA", ".lua", "notes.lua.bak",
                           ".hidden.lua", "Addon.toc", "ui.xml", "UI.XML", "c.d/e.lua", "c.lua", ".other/o.lua"}) {
    dir.write(name, "");
  }
  ConfigSet config;
  const auto files = workspace::discover_workspace_files({dir.path()}, config);
  // Folders and files are sorted together by byte value: "." comes before "B", and "B" before "a".
  // "c.d" sorts before "c.lua" because "d" precedes "l", so the folder's file is listed first.
  EXPECT_EQ(relative(files.lua_files, dir.path()),
            (Names{".hidden.lua", ".other/o.lua", "B.lua", "a/z.lua", "b.lua", "c.d/e.lua", "c.lua"}));
  EXPECT_EQ(relative(files.xml_files, dir.path()), (Names{"a/ui.xml", "ui.xml"}));
  // The manifest was read, not listed.
  EXPECT_EQ(config.addon_folders().count(dir.path()), 1u);
}

TEST(DiscoverWorkspaceFiles, RootsThatAreNotFoldersAreSkipped) {
  test::TempDir dir;
  const fs::path file = dir.write("a.lua", "");
  ConfigSet config;
  // An absent path, a plain file and a real folder. The file is not listed for being named as a
  // root; it appears once, through its folder.
  const auto files = workspace::discover_workspace_files({dir.path() / "missing", file, dir.path()}, config);
  EXPECT_EQ(relative(files.lua_files, dir.path()), Names{"a.lua"});
  EXPECT_TRUE(workspace::discover_workspace_files({}, config).lua_files.empty());
}

TEST(DiscoverWorkspaceFiles, LinksStayInsideTheRootNeitherLoopNorDuplicate) {
  test::TempDir dir;
  const fs::path root = dir.path() / "root";
  dir.write("root/b/x.lua", "");
  dir.write("root/b/deep/y.lua", "");
  dir.write("root/m.lua", "");
  dir.write("outside/o.lua", "");
  // Loading this file would leave an entry in the configuration's reports, which is how the test
  // notices whether the outside folder was entered.
  dir.write("outside/.orvanerc.json", "{}");
  // Lies above the root, so it would be listed if the "parent" link were followed.
  dir.write("z.lua", "");
  // Back to the root and to the folder above it: not entered.
  fs::create_directory_symlink(root, root / "b" / "deep" / "up");
  fs::create_directory_symlink(dir.path(), root / "parent");
  // To a sibling whose name sorts after the link: entered, and its files keep their direct paths.
  fs::create_directory_symlink(root / "b", root / "a_link");
  // Out of the root: not entered, and its configuration is not loaded.
  fs::create_directory_symlink(dir.path() / "outside", root / "z_out");
  ConfigSet config;
  const auto files = workspace::discover_workspace_files({root}, config);
  // "a_link" sorts before "b", yet the files appear under "b/". The listing must prefer the direct
  // path over the one met first, and list each file once.
  EXPECT_EQ(relative(files.lua_files, root), (Names{"b/deep/y.lua", "b/x.lua", "m.lua"}));
  EXPECT_TRUE(config.reports().empty());
  // Each link not followed once, with where it leads, though the linked b/ met one of them too.
  const fs::path real = fs::canonical(dir.path());
  // Each entry holds the link, its resolved target and the root as it was given. The target is
  // compared with the canonical path because the temporary folder may itself lie behind a link.
  EXPECT_EQ(files.passed_over.links, (std::vector<workspace::SkippedLink>{{root / "b" / "deep" / "up", real / "root", root},
                                                               {root / "parent", real, root},
                                                               {root / "z_out", real / "outside", root}}));
  EXPECT_TRUE(files.passed_over.folders.empty());
}

TEST(DiscoverWorkspaceFiles, FoldersThatCannotBeListedAreReported) {
  // Root can list the folder despite its permissions, so the failure could not be produced.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  test::TempDir dir;
  dir.write("a.lua", "");
  dir.write("locked/l.lua", "");
  fs::permissions(dir.path() / "locked", fs::perms::none);
  ConfigSet config;
  const auto files = workspace::discover_workspace_files({dir.path()}, config);
  // Access is restored before any check can end the test, so that the temporary folder can be
  // cleaned up.
  fs::permissions(dir.path() / "locked", fs::perms::owner_all);
  EXPECT_EQ(relative(files.lua_files, dir.path()), Names{"a.lua"});
  ASSERT_EQ(files.passed_over.folders.size(), 1u);
  EXPECT_EQ(files.passed_over.folders[0].path, dir.path() / "locked");
  // The system's message followed by its error number; 13 is EACCES on Linux.
  EXPECT_EQ(files.passed_over.folders[0].error, "Permission denied (os error 13)");
}

TEST(DiscoverWorkspaceFiles, NestedAndRepeatedRootsListEachFileOnce) {
  test::TempDir dir;
  dir.write(".orvanerc.json", "{}");
  dir.write("a.lua", "");
  dir.write("inner/.orvanerc.json", "{}");
  dir.write("inner/i.lua", "");
  dir.write("z.lua", "");
  const fs::path inner = dir.path() / "inner";
  // The order of the roots decides the order of the files. With the inner folder first,
  // "inner/i.lua" leads and the later walk of the outer root does not list it again.
  struct Case {
    const char* name;
    std::vector<fs::path> roots;
    Names lua;
  } cases[] = {
      {"outer first", {dir.path(), inner}, {"a.lua", "inner/i.lua", "z.lua"}},
      {"inner first", {inner, dir.path()}, {"inner/i.lua", "a.lua", "z.lua"}},
      {"same root twice", {dir.path(), dir.path()}, {"a.lua", "inner/i.lua", "z.lua"}},
  };
  for (const auto& c : cases) {
    ConfigSet config;
    const auto files = workspace::discover_workspace_files(c.roots, config);
    EXPECT_EQ(relative(files.lua_files, dir.path()), c.lua) << c.name;
    // Each folder's configuration was loaded once per walk, yet each root has one entry.
    EXPECT_EQ(config.entries().size(), 2u) << c.name;
    // A second load of either file would add a further report.
    EXPECT_EQ(config.reports().size(), 2u) << c.name;
  }
}

TEST(DiscoverWorkspaceFiles, ExclusionsLetLibraryCodeBackIn) {
  test::TempDir dir;
  // "gen" exists at the top and below "sub", which shows how far an ignore entry reaches: "gen" in
  // the root's configuration excludes only the top one.
  for (const char* name : {".github/g.lua", "vendor/v.lua", "gen/g.lua", "sub/gen/s.lua", "sub/keep.lua", "a.lua"})
    dir.write(name, "");
  struct Case {
    const char* name;
    const char* root_config;  // nullptr: no configuration at all
    Names lua;
  } cases[] = {
      {"no configuration: only .github stays out", nullptr,
       {"a.lua", "gen/g.lua", "sub/gen/s.lua", "sub/keep.lua", "vendor/v.lua"}},
      {"ignored folders stay out", R"({"ignore": ["vendor", "gen"]})", {"a.lua", "sub/gen/s.lua", "sub/keep.lua"}},
      {"an ignored library folder is walked", R"({"ignore": ["vendor"], "library": ["vendor"]})",
       {"a.lua", "gen/g.lua", "sub/gen/s.lua", "sub/keep.lua", "vendor/v.lua"}},
      {".github as library code", R"({"library": [".github"]})",
       {".github/g.lua", "a.lua", "gen/g.lua", "sub/gen/s.lua", "sub/keep.lua", "vendor/v.lua"}},
  };
  for (const auto& c : cases) {
    // Drops the configuration of the previous case, so that a case with nullptr really runs
    // without one. Removing a file that is not there is no error.
    fs::remove(dir.path() / ".orvanerc.json");
    if (c.root_config) dir.write(".orvanerc.json", c.root_config);
    ConfigSet config;
    EXPECT_EQ(relative(workspace::discover_workspace_files({dir.path()}, config).lua_files, dir.path()), c.lua) << c.name;
  }
}

TEST(DiscoverWorkspaceFiles, AFolderConfigurationExcludesItsOwnEntries) {
  test::TempDir dir;
  // The counterpart to the root configuration above: the entry is read relative to the folder
  // holding it, so sub/gen is excluded and the top-level gen is not.
  dir.write("sub/.orvanerc.json", R"({"ignore": ["gen"]})");
  dir.write("sub/gen/s.lua", "");
  dir.write("sub/keep.lua", "");
  dir.write("gen/g.lua", "");
  ConfigSet config;
  const auto files = workspace::discover_workspace_files({dir.path()}, config);
  EXPECT_EQ(relative(files.lua_files, dir.path()), (Names{"gen/g.lua", "sub/keep.lua"}));
}

TEST(DiscoverWorkspaceFiles, AddonRootsAreWalkedAfterTheRoots) {
  test::TempDir dir;
  const fs::path root = dir.path() / "root";
  const fs::path addon = dir.path() / "addon";
  dir.write("root/r.lua", "");
  dir.write("addon/.orvanerc.json", R"({"addonRoot": true})");
  dir.write("addon/a.lua", "");
  dir.write("addon/frames.xml", "");
  // Neither a root nor an add-on root, so its file must not be listed.
  dir.write("plain/p.lua", "");
  // A configuration the set already holds names an add-on root outside the roots.
  ConfigSet config;
  // Loading in advance is what makes the add-on root known; the walk of "root" alone would not
  // come across it.
  ASSERT_TRUE(config.load(addon));
  const auto files = workspace::discover_workspace_files({root}, config);
  // By name "addon" would come before "root". The expected order shows that add-on roots follow
  // once the given roots are done.
  EXPECT_EQ(relative(files.lua_files, dir.path()), (Names{"root/r.lua", "addon/a.lua"}));
  EXPECT_EQ(relative(files.xml_files, dir.path()), Names{"addon/frames.xml"});
  // Walking the add-on root does not add a second entry for the configuration loaded beforehand.
  EXPECT_EQ(config.entries().size(), 1u);
}

TEST(DiscoverWorkspaceFiles, AnAddonRootBehindALinkOutOfTheRootIsNotEntered) {
  test::TempDir dir;
  const fs::path root = dir.path() / "root";
  dir.write("root/r.lua", "");
  dir.write("addon/.orvanerc.json", R"({"addonRoot": true})");
  dir.write("addon/a.lua", "");
  // The target would count as an add-on root if its configuration were read, so following the link
  // even briefly would change the result.
  fs::create_directory_symlink(dir.path() / "addon", root / "linked");
  ConfigSet config;
  const auto files = workspace::discover_workspace_files({root}, config);
  // Empty because the configuration behind the link was not loaded, which also keeps the folder
  // from being walked as an add-on root later.
  EXPECT_TRUE(config.addon_roots().empty());
  EXPECT_EQ(relative(files.lua_files, dir.path()), Names{"root/r.lua"});
  ASSERT_EQ(files.passed_over.links.size(), 1u);
  EXPECT_EQ(files.passed_over.links[0].link, root / "linked");
}

TEST(ScanWorkspaceOnce, ListsTheConfigurationsUnreadableFilesFirst) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "sub" / ".orvanerc.json");  // a folder where a file belongs
  dir.write("sub/a.lua", "");
  ConfigSet config;
  // Recorded before the scan, so it must stay ahead of failures the walk finds.
  config.record_read_failure({"/earlier/.orvanerc.json", "earlier failure"});
  // The root is passed twice to check that its failing configuration is reported once.
  const auto scan = scan_workspace_once({dir.path(), dir.path()}, config, {}, {});
  ASSERT_EQ(scan.unreadable.size(), 2u);
  EXPECT_EQ(scan.unreadable[0].path, "/earlier/.orvanerc.json");
  EXPECT_EQ(scan.unreadable[1].path, dir.path() / "sub" / ".orvanerc.json");
  EXPECT_EQ(scan.unreadable[1].error, "it is not a regular file");
  // a.lua is empty, so the scan has nothing to declare.
  EXPECT_TRUE(scan.globals.empty());

  ConfigSet untouched;
  // With no roots nothing is read, and the configuration stays without entries.
  EXPECT_TRUE(scan_workspace_once({}, untouched, {}, {}).unreadable.empty());
  EXPECT_TRUE(untouched.entries().empty());
}

}  // namespace
}  // namespace orvane::workspace
