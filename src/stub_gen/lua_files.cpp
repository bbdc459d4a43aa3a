// Finding the stub files of a folder.
#include "stub_gen/lua_files.hpp"

#include "platform/utf8.hpp"
#include "stub_gen/stub_tree_walk.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

bool is_lua_file(const fs::path& path) { return path.extension() == ".lua"; }

void collect_lua_files(const fs::path& folder, std::vector<fs::path>& list) {
  walk_stub_tree(folder, [&](const fs::path& path, const fs::path&, StubTreeEntry kind) {
    if (kind == StubTreeEntry::File && is_lua_file(path)) list.push_back(path);
  });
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
