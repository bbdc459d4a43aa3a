// The commands' workspace set-up: the discovery of a folder's Lua files over real folders and
// links, and the scan with its warnings about unreadable files.
#include "cli/workspace_setup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;
using engine::config::ConfigSet;
using Names = std::vector<std::string>;

// Collects into a fresh list and returns the paths relative to `base` with forward slashes, so the
// expected lists need no temporary folder name. `lexically_relative` works on the path text alone
// and resolves no link: a file reached through a link would show here under the link's name.
Names discovered(const fs::path& folder, const ConfigSet& config, bool keep_library, const fs::path& base) {
  std::vector<fs::path> out;
  discover_lua_files(folder, out, config, keep_library);
  Names names;
  for (const auto& p : out) names.push_back(p.lexically_relative(base).generic_string());
  return names;
}

TEST(DiscoverLuaFiles, SortedDepthFirstWithTheExactExtension) {
  test::TempDir dir;
  for (const char* name : {"b.lua", "a/z.lua", "c.LUA", ".lua", "x.lua.bak", ".hidden.lua", "ui.xml", "B.lua"})
    dir.write(name, "");
  ConfigSet config;
  // Four of the eight names survive: `c.LUA` differs in case, `.lua` is a bare name without an
  // extension to std::filesystem, and the other two end in `.bak` and `.xml`. The order is by byte
  // value, so `.` comes before `B`, and `B` before `a`. The folder `a` takes its place among the
  // files, which puts `a/z.lua` ahead of `b.lua`.
  EXPECT_EQ(discovered(dir.path(), config, true, dir.path()), (Names{".hidden.lua", "B.lua", "a/z.lua", "b.lua"}));
  // Appends to what the list holds.
  std::vector<fs::path> out{"/kept.lua"};
  discover_lua_files(dir.path() / "a", out, config, true);
  EXPECT_EQ(out, (std::vector<fs::path>{"/kept.lua", dir.path() / "a" / "z.lua"}));
  // A folder that cannot be listed adds nothing.
  discover_lua_files(dir.path() / "missing", out, config, true);
  // The two earlier entries survive, so a failed listing neither throws nor clears the caller's
  // list.
  EXPECT_EQ(out.size(), 2u);
}

TEST(DiscoverLuaFiles, LinksToAncestorsAddNothingAndEachFileIsListedOnce) {
  test::TempDir dir;
  const fs::path folder = dir.path() / "ws" / "addon";
  dir.write("ws/addon/m.lua", "");
  dir.write("ws/addon/lib/x.lua", "");
  dir.write("ws/outside.lua", "");
  // Back to the walked folder, and to the folder above it: not entered.
  fs::create_directory_symlink(folder, folder / "lib" / "self");
  // Entering `up` would do more than loop: it would also bring in `ws/outside.lua`, which lies
  // outside the walked folder.
  fs::create_directory_symlink(dir.path() / "ws", folder / "lib" / "up");
  ConfigSet config;
  EXPECT_EQ(discovered(folder, config, true, folder), (Names{"lib/x.lua", "m.lua"}));

  // A link whose name sorts before its target, or after it: the files keep their own paths.
  fs::create_directory_symlink(folder / "lib", folder / "a_lib");
  // `a_lib` sorts before `lib`, so a walk that kept the first path it met would report
  // `a_lib/x.lua`. The expected list holds the file under its real folder.
  EXPECT_EQ(discovered(folder, config, true, folder), (Names{"lib/x.lua", "m.lua"}));
  // `fs::remove` deletes the link itself and not what it points to, so `lib/x.lua` is still there
  // for the next round.
  fs::remove(folder / "a_lib");
  fs::create_directory_symlink(folder / "lib", folder / "z_lib");
  EXPECT_EQ(discovered(folder, config, true, folder), (Names{"lib/x.lua", "m.lua"}));
}

TEST(DiscoverLuaFiles, ExcludedPathsAndLibraryCode) {
  test::TempDir dir;
  for (const char* name : {"a.lua", "vendor/v.lua", ".github/g.lua", "tools/t.lua"}) dir.write(name, "");
  struct Case {
    const char* name;
    const char* config;
    // Decides the rows where `vendor` is both ignored and library code: listed with true, dropped
    // with false. For `.github` the flag is not enough by itself; the folder must also be named
    // under `library`.
    bool keep_library;
    Names lua;
  } cases[] = {
      {"ignored folder", R"({"ignore": ["vendor"]})", true, {"a.lua", "tools/t.lua"}},
      {"ignored library folder kept for check", R"({"ignore": ["vendor"], "library": ["vendor"]})", true,
       {"a.lua", "tools/t.lua", "vendor/v.lua"}},
      {"ignored library folder dropped otherwise", R"({"ignore": ["vendor"], "library": ["vendor"]})", false,
       {"a.lua", "tools/t.lua"}},
      {"library alone does not exclude", R"({"library": ["tools"]})", false, {"a.lua", "tools/t.lua", "vendor/v.lua"}},
      {".github kept as library code", R"({"library": [".github"]})", true,
       {".github/g.lua", "a.lua", "tools/t.lua", "vendor/v.lua"}},
      {".github never walked otherwise", R"({"library": [".github"]})", false, {"a.lua", "tools/t.lua", "vendor/v.lua"}},
  };
  for (const auto& c : cases) {
    // Each row overwrites the one configuration file in the shared folder and loads it into a new
    // ConfigSet, so no setting carries over from the row before.
    dir.write(".orvanerc.json", c.config);
    ConfigSet config;
    ASSERT_TRUE(config.load(dir.path())) << c.name;
    EXPECT_EQ(discovered(dir.path(), config, c.keep_library, dir.path()), c.lua) << c.name;
  }
  // Without any configuration .github still stays out.
  EXPECT_EQ(discovered(dir.path(), ConfigSet{}, true, dir.path()), (Names{"a.lua", "tools/t.lua", "vendor/v.lua"}));
}

TEST(BuildWorkspace, ScansTheRootsIntoTheConfigurationAndGivesTheEmptyStore) {
  test::TempDir dir;
  dir.write(".orvanerc.json", "{}");
  dir.write("addon/.orvanerc.json", R"({"framexml": false})");
  dir.write("addon/Addon.toc", "## Interface: 11200\nmain.lua\n");
  dir.write("addon/main.lua", "");
  ConfigSet config;
  // `config` goes in empty and is filled by the call, so it is an output as well as an input. The
  // later expectations on it hold only after this line.
  const CliWorkspace ws = build_workspace({dir.path()}, config, true, false, true);
  ASSERT_NE(ws.store, nullptr);
  EXPECT_TRUE(ws.scan.unreadable.empty());
  EXPECT_TRUE(ws.scan.globals.empty());
  // One entry for the root's file and one for the add-on's: the nested configuration is found by
  // the scan, without being named by the caller.
  EXPECT_EQ(config.entries().size(), 2u);
  // The root's `{}` says nothing about framexml, so the false can only come from the nearer file
  // in `addon`.
  EXPECT_FALSE(config.framexml_for(dir.path() / "addon" / "main.lua"));
  EXPECT_EQ(config.addon_folders().count(dir.path() / "addon"), 1u);

  // Without roots nothing is scanned and the configuration stays as it was.
  ConfigSet untouched;
  const CliWorkspace none = build_workspace({}, untouched, false, false, false);
  // The store is non-null even with no roots and no stubs, so callers can use it without a check.
  ASSERT_NE(none.store, nullptr);
  EXPECT_TRUE(untouched.entries().empty());
}

TEST(BuildWorkspace, WarnsOnceAboutEachUnreadableFileRelativeToItsRoot) {
  test::TempDir dir;
  // A folder with the configuration's name fails to read for every user, the superuser included,
  // so this test needs no permission changes.
  fs::create_directories(dir.path() / "inner" / "sub" / ".orvanerc.json");  // a folder where a file belongs
  dir.write("inner/sub/a.lua", "");
  struct Case {
    const char* name;
    std::vector<fs::path> roots;
    std::string shown;
  } cases[] = {
      {"one root", {dir.path()}, "inner/sub/.orvanerc.json"},
      // Walked under both roots, named relative to the first that holds it.
      {"nested roots", {dir.path() / "inner", dir.path()}, "sub/.orvanerc.json"},
  };
  for (const auto& c : cases) {
    ConfigSet config;
    // gtest allows one stderr capture at a time, so each round has to end its own with
    // `GetCapturedStderr` before the next one starts.
    testing::internal::CaptureStderr();
    const CliWorkspace ws = build_workspace(c.roots, config, false, false, false);
    const std::string log = testing::internal::GetCapturedStderr();
    // With nested roots both walks meet the same folder, yet it is recorded once. In that row
    // `inner` comes first in the list, so the name is cut to `sub/.orvanerc.json` and not
    // `inner/sub/.orvanerc.json`.
    ASSERT_EQ(ws.scan.unreadable.size(), 1u) << c.name;
    // The text begins inside the log line, at the end of its tag, so whatever is printed before
    // that is not compared.
    const std::string line = "orvane_ls::cli] Couldn't read " + c.shown +
                             ", so the workspace is analyzed without it: it is not a regular file\n";
    const auto at = log.find(line);
    EXPECT_NE(at, std::string::npos) << c.name << ": " << log;
    // The search resumes just behind the first warning, so a second one fails the row whatever
    // path it names.
    EXPECT_EQ(log.find("Couldn't read", at + line.size()), std::string::npos) << c.name << ": " << log;
  }

  // A failure the configuration already held lies under no root: shown in full.
  ConfigSet config;
  config.record_read_failure({"/elsewhere/.orvanerc.json", "gone"});
  testing::internal::CaptureStderr();
  // The root is a single file here, not a folder. The failure recorded beforehand must still be
  // printed, so the warnings cover what `config` already held and not just what this scan found.
  build_workspace({dir.path() / "inner" / "sub" / "a.lua"}, config, false, false, false);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Couldn't read /elsewhere/.orvanerc.json, so the workspace is analyzed without it: gone"),
            std::string::npos)
      << log;
}

TEST(BuildWorkspace, AManifestWithoutReadPermissionIsReported) {
  // Mode 0 does not keep root from reading, so the manifest would load and there would be nothing
  // to report.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  test::TempDir dir;
  const fs::path toc = dir.write("Addon.toc", "## Interface: 11200\n");
  ASSERT_EQ(::chmod(toc.c_str(), 0), 0);
  ConfigSet config;
  testing::internal::CaptureStderr();
  const CliWorkspace ws = build_workspace({dir.path()}, config, false, false, false);
  const std::string log = testing::internal::GetCapturedStderr();
  ::chmod(toc.c_str(), 0644);
  // The mode is restored before this check because a failed ASSERT leaves the test at once, and
  // the file would otherwise stay at mode 0.
  ASSERT_EQ(ws.scan.unreadable.size(), 1u);
  EXPECT_EQ(ws.scan.unreadable[0].path, toc);
  // The match stops before the reason, leaving its wording open.
  EXPECT_NE(log.find("Couldn't read Addon.toc, so the workspace is analyzed without it: "), std::string::npos) << log;
}

}  // namespace
}  // namespace orvane::cli
