// Stub-file text walks, capture callbacks and the folder copy.
#include "stub_gen/lua_file_walk.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/invariant.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/lua_files.hpp"
#include "stub_gen/stub_tree_walk.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

bool read_whole_text(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

void for_each_lua_file_text(const fs::path& folder, const std::vector<std::string>& exclusions,
                            const std::function<void(std::string_view)>& callback) {
  for_each_lua_file_path_text(folder, exclusions, [&](const fs::path&, std::string_view text) { callback(text); });
}

void for_each_lua_file_path_text(const fs::path& folder, const std::vector<std::string>& exclusions,
                                 const std::function<void(const fs::path&, std::string_view)>& callback) {
  walk_stub_tree(folder, [&](const fs::path& path, const fs::path&, StubTreeEntry kind) {
    if (kind != StubTreeEntry::File || !is_lua_file(path)) return;
    const std::string name = path.filename().string();
    if (platform::is_valid_utf8(name) && std::find(exclusions.begin(), exclusions.end(), name) != exclusions.end()) {
      return;
    }
    std::string text;
    if (!read_whole_text(path, text) || !platform::is_valid_utf8(text)) return;
    callback(path, text);
  });
}

void insert_group_one_captures(const platform::Regex& pattern, std::string_view text, NameSet& names) {
  for (const platform::RegexMatch& match : pattern.find_all(text)) {
    const std::optional<std::string_view> name = match.group(1);
    if (!name) platform::invariant_stop("capture group 1 took no part in a match of " + pattern.pattern());
    names.emplace(*name);
  }
}

void collect_single_regex_captures::operator()(std::string_view text) const {
  insert_group_one_captures(pattern, text, names);
}

void collect_regex_captures::operator()(std::string_view text) const {
  insert_group_one_captures(first, text, names);
  insert_group_one_captures(second, text, names);
}

void copy_dir_recursive(const fs::path& source, const fs::path& destination) {
  std::error_code ec;
  fs::create_directories(destination, ec);
  walk_stub_tree(source, [&](const fs::path& path, const fs::path& relative, StubTreeEntry kind) {
    std::error_code step;
    if (kind == StubTreeEntry::Folder) {
      fs::create_directories(destination / relative, step);
    } else {
      fs::copy_file(path, destination / relative, fs::copy_options::overwrite_existing, step);
    }
  });
}

}  // namespace orvane::stub_gen
