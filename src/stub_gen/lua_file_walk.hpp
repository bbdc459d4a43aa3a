// Walks that hand each stub file's text to a callback, the two callbacks that
// gather pattern captures into a name set, and the recursive folder copy.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regex.hpp"

namespace orvane::stub_gen {

using NameSet = std::set<std::string>;

// Calls `callback(text)` with the whole text of every `.lua` file below `folder`
// (the walk of collect_lua_files) whose file name is not one of `exclusions` at
// any depth. Files that cannot be read, or are not UTF-8, are passed over.
void for_each_lua_file_text(const std::filesystem::path& folder, const std::vector<std::string>& exclusions,
                            const std::function<void(std::string_view text)>& callback);

// The same walk, giving each file's path with its text.
void for_each_lua_file_path_text(
    const std::filesystem::path& folder, const std::vector<std::string>& exclusions,
    const std::function<void(const std::filesystem::path& path, std::string_view text)>& callback);

// Inserts group 1 of every match of one pattern into `names`.
struct collect_single_regex_captures {
  const platform::Regex& pattern;
  NameSet& names;
  void operator()(std::string_view text) const;
};

// Inserts group 1 of every match of the first pattern, then of the second.
struct collect_regex_captures {
  const platform::Regex& first;
  const platform::Regex& second;
  NameSet& names;
  void operator()(std::string_view text) const;
};

// Group 1 of every match of `pattern` in `text`, inserted into `names`. A group 1
// that takes no part in a match is a broken invariant.
void insert_group_one_captures(const platform::Regex& pattern, std::string_view text, NameSet& names);

// Copies the tree below `source` into `destination` (created with its parents),
// replacing files already there; what cannot be listed, created or copied is
// passed over. Links and file kinds as in the walk of collect_lua_files.
void copy_dir_recursive(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace orvane::stub_gen
