// Finding the stub files of a folder.
#include "stub_gen/lua_files.hpp"

#include <sys/stat.h>

#include <set>
#include <utility>

#include "platform/utf8.hpp"
#include "workspace/discovery/folder_listing.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// A folder's identity, so a link that leads back into the walk is seen.
std::optional<std::pair<dev_t, ino_t>> folder_id(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
  return std::pair{info.st_dev, info.st_ino};
}

struct Level {
  std::vector<fs::directory_entry> entries;
  std::size_t next = 0;
  std::optional<std::pair<dev_t, ino_t>> id;
};

}  // namespace

bool is_lua_file(const fs::path& path) { return path.extension() == ".lua"; }

void collect_lua_files(const fs::path& folder, std::vector<fs::path>& list) {
  // An explicit stack: the depth of the tree never reaches the call stack.
  std::vector<Level> stack;
  std::set<std::pair<dev_t, ino_t>> open;
  const auto enter = [&](const fs::path& path) {
    const auto id = folder_id(path);
    if (id && !open.insert(*id).second) return;
    stack.push_back(Level{workspace::sorted_folder_entries(path), 0, id});
  };
  enter(folder);
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.entries.size()) {
      if (level.id) open.erase(*level.id);
      stack.pop_back();
      continue;
    }
    const fs::path path = level.entries[level.next++].path();
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      enter(path);
    } else if (is_lua_file(path)) {
      list.push_back(path);
    }
  }
}

std::optional<std::string> file_stem_text(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name.empty() || !platform::is_valid_utf8(name)) return std::nullopt;
  if (name == "..") return name;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

}  // namespace orvane::stub_gen
