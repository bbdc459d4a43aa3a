// File identities, the visited folders of a walk, the link test between two paths of one file, and keeping one path per file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "workspace/discovery/dedupe_by_file_identity.hpp"
#include "workspace/discovery/file_extension.hpp"
#include "workspace/discovery/file_identity.hpp"
#include "workspace/discovery/path_link.hpp"
#include "workspace/discovery/visited_sets.hpp"

namespace orvane::workspace {
namespace {

namespace fs = std::filesystem;

// dir/real/x.lua and dir/real/y.lua, dir/link -> dir/real, dir/other.lua.
struct LinkedFolder {
  // The folder that both paths below lead into, so the fixture has to outlive their use.
  test::TempDir dir;
  fs::path real, link;
  LinkedFolder() {
    dir.write("real/x.lua", "");
    dir.write("real/y.lua", "");
    dir.write("other.lua", "");
    real = dir.path() / "real";
    link = dir.path() / "link";
    // Comes after the writes, so the target folder already exists when the link is made.
    fs::create_directory_symlink(real, link);
  }
};

// Identity belongs to the object on disk, not to the path's text or the file's content: x.lua and
// y.lua are both empty and still differ.
TEST(FileIdentity, SameObjectWhateverThePath) {
  LinkedFolder f;
  const auto real = file_identity_of_path(f.real / "x.lua");
  ASSERT_TRUE(real.has_value());
  EXPECT_EQ(file_identity_of_path(f.link / "x.lua"), real);
  EXPECT_EQ(file_identity_of_path(f.real / "." / "x.lua"), real);
  EXPECT_EQ(file_identity_of_path(f.link), file_identity_of_path(f.real));  // links followed
  EXPECT_NE(file_identity_of_path(f.real / "y.lua"), real);
  EXPECT_FALSE(file_identity_of_path(f.dir.path() / "missing").has_value());
  // The link exists but its target does not. Since links are followed, this counts as a missing
  // file.
  fs::create_symlink(f.dir.path() / "gone", f.dir.path() / "dangling");
  EXPECT_FALSE(file_identity_of_path(f.dir.path() / "dangling").has_value());
}

// A direct visit is let in even when a link reached the folder first, so a folder can be entered
// twice, once under each path. A linked visit is let in only if the folder was not entered before
// in either way.
TEST(VisitedSets, LinkedFoldersEnterOnceDirectOnesOnceDirectly) {
  LinkedFolder f;
  const fs::path missing = f.dir.path() / "missing";
  struct Step {
    fs::path folder;
    bool through_link;
    bool enters;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"direct twice", {{f.real, false, true}, {f.real, false, false}}},
      {"linked after direct", {{f.real, false, true}, {f.link, true, false}}},
      {"direct after linked", {{f.link, true, true}, {f.real, false, true}, {f.real, false, false}}},
      {"linked twice", {{f.link, true, true}, {f.real, true, false}}},
      {"no identity: direct always, linked never",
       {{missing, false, true}, {missing, false, true}, {missing, true, false}}},
  };
  for (const auto& c : cases) {
    // The answers depend on earlier steps, so each case starts with nothing visited.
    VisitedSets visited;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto& s = c.steps[i];
      // enter records the visit as well as answering, so it must run once per step and in the
      // listed order.
      EXPECT_EQ(visited.enter(s.folder, s.through_link), s.enters) << c.name << ", step " << i;
    }
  }
}

TEST(PathRunsThroughLink, OnlyComponentsBelowTheSharedPrefixCount) {
  LinkedFolder f;
  fs::create_symlink(f.real / "x.lua", f.dir.path() / "x_link.lua");
  const fs::path d = f.dir.path();
  struct Case {
    fs::path a, b;
    bool through_link;
  } cases[] = {
      {d / "link/x.lua", d / "real/x.lua", true},
      {d / "real/x.lua", d / "link/x.lua", false},
      // The shared link is above the part that differs.
      {d / "link/x.lua", d / "link/y.lua", false},
      {d / "link/x.lua", d / "link/x.lua", false},
      // The file itself is a link.
      {d / "x_link.lua", d / "real/x.lua", true},
      // Missing components count as no link.
      {d / "missing/x.lua", d / "real/x.lua", false},
      {"relative/x.lua", "other/x.lua", false},
  };
  for (const auto& c : cases) EXPECT_EQ(path_runs_through_link(c.a, c.b), c.through_link) << c.a << " vs " << c.b;
}

// Survivors keep their relative order. In the second case both linked paths give way to direct
// ones further back, which are not moved forward, so other.lua becomes the first of the three that
// remain.
TEST(DedupeByFileIdentity, KeepsOnePathPerFilePreferringDirectOnes) {
  LinkedFolder f;
  const fs::path d = f.dir.path();
  struct Case {
    const char* name;
    std::vector<fs::path> in, out;
  } cases[] = {
      {"direct first stays", {d / "real/x.lua", d / "other.lua", d / "link/x.lua"}, {d / "real/x.lua", d / "other.lua"}},
      {"linked first yields to the later direct path at its own position",
       {d / "link/x.lua", d / "link/y.lua", d / "other.lua", d / "real/x.lua", d / "real/y.lua"},
       {d / "other.lua", d / "real/x.lua", d / "real/y.lua"}},
      {"both linked: the first stays", {d / "link/x.lua", d / "link/./x.lua"}, {d / "link/x.lua"}},
      {"same text twice", {d / "other.lua", d / "other.lua"}, {d / "other.lua"}},
      {"unreadable paths merge only by text",
       {d / "gone/a.lua", d / "gone/b.lua", d / "gone/a.lua", d / "gone/./a.lua"},
       {d / "gone/a.lua", d / "gone/b.lua", d / "gone/./a.lua"}},
      {"empty", {}, {}},
  };
  for (auto& c : cases) {
    // Edits the list in place, which is why the cases are not const.
    dedupe_by_file_identity(c.in);
    EXPECT_EQ(c.in, c.out) << c.name;
  }
}

// An absent extension and an empty one are different results: noext gives nullopt, while a
// trailing dot gives empty text. The letter case is kept, so a caller that wants to match LUA with
// lua has to fold it.
TEST(FileNameExtension, TextAfterTheLastDotUnlessTheOnlyDotComesFirst) {
  struct Case {
    const char* name;
    std::optional<std::string_view> extension;
  } cases[] = {
      {"a.lua", "lua"},      {"Init.LUA", "LUA"},    {"notes.lua.bak", "bak"}, {".hidden.lua", "lua"},
      {".lua", std::nullopt}, {"..", std::nullopt},  {"..lua", "lua"},         {"noext", std::nullopt},
      {"trailing.", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(file_name_extension(c.name), c.extension) << c.name;
}

}  // namespace
}  // namespace orvane::workspace
