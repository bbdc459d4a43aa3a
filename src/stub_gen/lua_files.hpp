// The stub generator's view of a folder of stub files: its `.lua` files, found
// depth first, and their file stems.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::stub_gen {

// The final component's extension is exactly "lua": Foo.lua and Foo.annotated.lua
// are, Foo.LUA, .lua, Foo.lua.txt and Foo.luac are not.
bool is_lua_file(const std::filesystem::path& path);

// Appends every `.lua` file below `folder`, depth first: each subfolder's files
// where the subfolder is met, entries in byte order of their names (links to
// folders followed, a folder named like a Lua file descended into). Only regular
// files are listed; a link is followed only to a target inside `folder`, and a
// link back to a folder being walked is not walked again. A folder that cannot be
// listed adds nothing. The list is never cleared or sorted.
void collect_lua_files(const std::filesystem::path& folder, std::vector<std::filesystem::path>& list);

// The file name without its last extension (a name whose only dot is its first
// character, and "..", are their own stem); nothing when the name is not UTF-8
// or there is none.
std::optional<std::string> file_stem_text(const std::filesystem::path& path);

}  // namespace orvane::stub_gen
