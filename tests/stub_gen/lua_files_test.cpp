// Finding stub files: the Lua test, the depth-first order, folders that cannot be
// walked, links that lead back, and file stems.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "stub_gen/lua_files.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Strips the temporary root so that results can be compared with fixed names. The work is purely
// lexical, so links are not resolved and a path keeps the link's name.
std::vector<std::string> relative(const std::vector<fs::path>& paths, const fs::path& root) {
  std::vector<std::string> out;
  for (const fs::path& path : paths) out.push_back(path.lexically_relative(root).string());
  return out;
}

// Files and folders are sorted together by name, so `a/deeper` is walked before `a/x.lua`. The
// extension test is case-sensitive and looks at the last extension only, and a file named just
// `.lua` has none.
TEST(LuaFiles, CollectsDepthFirstWithEachFolderWhereItIsMet) {
  TempDir dir;
  for (const char* name : {"b.lua", "a/x.lua", "a/deeper/y.lua", "c.lua", "Odd.lua/z.lua", "Foo.LUA", ".lua",
                           "Foo.lua.txt", "Foo.luac", "d.annotated.lua"}) {
    dir.write(name, "");
  }
  // Results are appended, so an entry already in the list must survive at the front.
  std::vector<fs::path> list = {"kept"};
  collect_lua_files(dir.path(), list);
  EXPECT_EQ(list.front(), fs::path("kept"));
  list.erase(list.begin());
  EXPECT_EQ(relative(list, dir.path()),
            (std::vector<std::string>{"Odd.lua/z.lua", "a/deeper/y.lua", "a/x.lua", "b.lua", "c.lua",
                                      "d.annotated.lua"}));

  // Neither a missing folder nor a plain file given as the root adds anything or throws.
  std::vector<fs::path> none;
  collect_lua_files(dir.path() / "missing", none);
  collect_lua_files(dir.path() / "b.lua", none);
  EXPECT_TRUE(none.empty());
}

// `a/loop` leads to a folder the walk is still inside, so it is refused. `b` leads to a finished
// sibling and is followed, which lists the same file under two paths; `b/loop` is refused in its
// turn.
TEST(LuaFiles, ALinkBackIntoTheWalkEnds) {
  TempDir dir;
  dir.write("a/x.lua", "");
  fs::create_directory_symlink(dir.path(), dir.path() / "a" / "loop");
  fs::create_directory_symlink(dir.path() / "a", dir.path() / "b");  // followed: not a loop
  std::vector<fs::path> list;
  collect_lua_files(dir.path(), list);
  EXPECT_EQ(relative(list, dir.path()), (std::vector<std::string>{"a/x.lua", "b/x.lua"}));
}

TEST(LuaFiles, FileStems) {
  // Only the last extension is removed, and a leading dot does not start one. A name that is not
  // UTF-8, or a path with no file name after its last slash, has no stem.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"a/Foo.lua", "Foo"}, {"Foo.annotated.lua", "Foo.annotated"}, {".lua", ".lua"}, {"x/..", ".."},
      {"Plain", "Plain"},   {"bad\xff.lua", std::nullopt},          {"a/", std::nullopt},
  };
  for (const auto& [path, stem] : cases) EXPECT_EQ(file_stem_text(path), stem) << path;
}

}  // namespace
}  // namespace orvane::stub_gen
