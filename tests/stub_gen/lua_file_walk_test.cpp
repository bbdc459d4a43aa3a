// The stub-file walks and the folder copy: exclusions at depth, byte order, links that
// loop or leave the tree, files that are not regular, and the capture callbacks.
#include "stub_gen/lua_file_walk.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/invariant.hpp"
#include "stub_gen/lua_files.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

// Collects the texts in the order the callback receives them, so a comparison checks the walk's
// order as well as its choice of files. Each view is copied into a string, so the result does not
// depend on how long the walk keeps its buffer.
std::vector<std::string> texts_below(const fs::path& folder, const std::vector<std::string>& exclusions = {}) {
  std::vector<std::string> texts;
  for_each_lua_file_text(folder, exclusions, [&](std::string_view text) { texts.emplace_back(text); });
  return texts;
}

// Upper-case letters sort before lower-case ones in byte order, so `B.lua` and the folder
// `Odd.lua` come before `a` and `b.lua`. An exclusion compares the file name exactly, which is why
// `globalstrings.lua` survives. The temporary folder has to be on a case-sensitive file system, or
// these names would collide.
TEST(ForEachLuaFileText, ExclusionsApplyAtEveryDepthAndEntriesComeInByteOrder) {
  test::TempDir dir;
  dir.write("tree/b.lua", "b");
  dir.write("tree/B.lua", "B");
  dir.write("tree/a/GlobalStrings.lua", "excluded deep");
  dir.write("tree/a/globalstrings.lua", "kept: case differs");
  dir.write("tree/a/x.lua", "a/x");
  dir.write("tree/GlobalStrings.lua", "excluded");
  dir.write("tree/Odd.lua/inner.lua", "inside a folder named like a file");
  dir.write("tree/notes.txt", "not Lua");
  // The name passes the Lua test, but the bytes are not valid UTF-8, so the callback never sees
  // this file and the walk goes on.
  dir.write("tree/bad.lua", "\xff\xfe not UTF-8");
  EXPECT_EQ(texts_below(dir.path() / "tree", {"GlobalStrings.lua"}),
            (std::vector<std::string>{"B", "inside a folder named like a file", "kept: case differs", "a/x", "b"}));
  // A folder that does not exist yields no texts and no exception.
  EXPECT_TRUE(texts_below(dir.path() / "missing").empty());
}

TEST(StubTreeWalks, LinksAreFollowedOnlyInsideTheTreeAndNeverInALoop) {
  test::TempDir dir;
  dir.write("tree/real/A.lua", "inside");
  dir.write("outside/Secret.lua", "outside");
  // Points back at the root of the walk, and is reachable both as `real/loop` and, through the
  // next link, as `twin/loop`. Following it would bring the walk to `real` again without end.
  fs::create_directory_symlink(dir.path() / "tree", dir.path() / "tree" / "real" / "loop");
  fs::create_directory_symlink(dir.path() / "tree" / "real", dir.path() / "tree" / "twin");
  fs::create_directory_symlink(dir.path() / "outside", dir.path() / "tree" / "escape");
  // Links to single files obey the same rule as links to folders: this one leaves the tree and is
  // skipped, while `Alias.lua` stays inside and is read.
  fs::create_symlink(dir.path() / "outside" / "Secret.lua", dir.path() / "tree" / "Linked.lua");
  fs::create_symlink(dir.path() / "tree" / "real" / "A.lua", dir.path() / "tree" / "Alias.lua");
  // Opening a FIFO for reading blocks until a writer appears, so a walk that went by the `.lua`
  // name alone would hang here instead of failing.
  ASSERT_EQ(::mkfifo((dir.path() / "tree" / "X.lua").c_str(), 0600), 0);

  // A link inside the tree is followed, twice if need be; the link out, the loop and the FIFO are not.
  EXPECT_EQ(texts_below(dir.path() / "tree"), (std::vector<std::string>{"inside", "inside", "inside"}));
  // The path list shows which three entries gave the three equal texts. A file reached through a
  // link is listed under the link's path, not its target's.
  std::vector<fs::path> listed;
  collect_lua_files(dir.path() / "tree", listed);
  std::vector<std::string> names;
  for (const fs::path& path : listed) names.push_back(path.lexically_relative(dir.path() / "tree").generic_string());
  EXPECT_EQ(names, (std::vector<std::string>{"Alias.lua", "real/A.lua", "twin/A.lua"}));

  // The copy keeps to the same limits as the walks: the outside folder, the outside file, the FIFO
  // and the loop have no counterpart in the destination.
  copy_dir_recursive(dir.path() / "tree", dir.path() / "copy");
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "copy" / "real" / "A.lua"));
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "copy" / "Alias.lua"));
  EXPECT_FALSE(fs::exists(dir.path() / "copy" / "escape"));
  EXPECT_FALSE(fs::exists(dir.path() / "copy" / "Linked.lua"));
  EXPECT_FALSE(fs::exists(dir.path() / "copy" / "X.lua"));
  EXPECT_FALSE(fs::exists(dir.path() / "copy" / "real" / "loop"));
}

// The copy merges into a destination that already exists. Missing folders are made, a file of the
// same name is overwritten, and files found only in the destination stay.
TEST(CopyDirRecursive, CopiesEveryFileAndReplacesOldOnes) {
  test::TempDir dir;
  dir.write("from/a/b/deep.lua", "deep");
  dir.write("from/top.txt", "new");
  dir.write("to/top.txt", "old");
  dir.write("to/kept.txt", "kept");
  copy_dir_recursive(dir.path() / "from", dir.path() / "to");
  std::ifstream top(dir.path() / "to" / "top.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(top), {}), "new");
  EXPECT_TRUE(fs::exists(dir.path() / "to" / "a" / "b" / "deep.lua"));
  EXPECT_TRUE(fs::exists(dir.path() / "to" / "kept.txt"));
  // A source that cannot be listed copies nothing but still makes the destination.
  copy_dir_recursive(dir.path() / "missing", dir.path() / "made" / "anyway");
  EXPECT_TRUE(fs::is_directory(dir.path() / "made" / "anyway"));
}

// The collectors are passed as the walk's callback and add to a set owned by the caller, which
// must outlive the walk. The set removes duplicates: `GetA` is called twice in `a.lua` but appears
// once.
TEST(RegexCaptureCallbacks, GatherGroupOneOfEveryMatch) {
  test::TempDir dir;
  dir.write("t/a.lua", "local x = GetA()\nlocal y = GetB() GetA()\n");
  dir.write("t/b.lua", "---@class One\n---@class Two\n");
  // The escaped parentheses lie outside the group, so only a name followed directly by `()`
  // matches and the name alone is stored.
  const platform::Regex calls(R"((Get\w+)\(\))");
  const platform::Regex classes(R"(---@class\s+(\w+))");
  NameSet single;
  for_each_lua_file_text(dir.path() / "t", {}, collect_single_regex_captures{calls, single});
  EXPECT_EQ(single, (NameSet{"GetA", "GetB"}));
  NameSet both;
  // Both patterns run over each text and share one set, so the result does not tell which pattern
  // found a name.
  for_each_lua_file_text(dir.path() / "t", {}, collect_regex_captures{calls, classes, both});
  EXPECT_EQ(both, (NameSet{"GetA", "GetB", "One", "Two"}));
  // A pattern whose group 1 can take no part is the caller's mistake, and stops.
  const platform::Regex optional_group(R"(local (z)?)");
  NameSet none;
  // In `local x` the pattern matches just `local ` because `x` is not `z`, so group 1 is unset.
  // The error leaves through the walk itself, which does not swallow what its callback throws.
  EXPECT_THROW(for_each_lua_file_text(dir.path() / "t", {}, collect_single_regex_captures{optional_group, none}),
               platform::InvariantError);
}

}  // namespace
}  // namespace orvane::stub_gen
