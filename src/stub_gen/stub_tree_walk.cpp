// The guarded stub-tree walk.
#include "stub_gen/stub_tree_walk.hpp"

#include <sys/stat.h>

#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "workspace/discovery/folder_listing.hpp"
#include "workspace/display_path.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

using TreeNodeId = std::pair<dev_t, ino_t>;

struct TreeWalkLevel {
  std::vector<fs::directory_entry> entries;
  std::size_t next = 0;
  fs::path relative;
  TreeNodeId id;
};

}  // namespace

void walk_stub_tree(const fs::path& root,
                    const std::function<void(const fs::path&, const fs::path&, StubTreeEntry)>& visit) {
  std::error_code ec;
  const fs::path real_root = fs::canonical(root, ec);
  if (ec) return;
  struct stat root_info {};
  if (::stat(real_root.c_str(), &root_info) != 0 || !S_ISDIR(root_info.st_mode)) return;

  // An explicit stack: the depth of the tree never reaches the call stack.
  std::vector<TreeWalkLevel> stack;
  std::set<TreeNodeId> open;
  const TreeNodeId root_id{root_info.st_dev, root_info.st_ino};
  open.insert(root_id);
  stack.push_back(TreeWalkLevel{workspace::sorted_folder_entries(root), 0, fs::path(), root_id});
  while (!stack.empty()) {
    TreeWalkLevel& level = stack.back();
    if (level.next == level.entries.size()) {
      open.erase(level.id);
      stack.pop_back();
      continue;
    }
    const fs::path path = level.entries[level.next++].path();
    const fs::path relative = level.relative / path.filename();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      // A link is followed only to a target inside the walk's folder.
      const fs::path target = fs::canonical(path, ec);
      if (ec || !workspace::path_starts_with(target, real_root)) continue;
      if (::stat(target.c_str(), &info) != 0) continue;
    }
    if (S_ISDIR(info.st_mode)) {
      const TreeNodeId id{info.st_dev, info.st_ino};
      if (!open.insert(id).second) continue;
      visit(path, relative, StubTreeEntry::Folder);
      // `level` may move when the stack grows: nothing below reads it.
      stack.push_back(TreeWalkLevel{workspace::sorted_folder_entries(path), 0, relative, id});
    } else if (S_ISREG(info.st_mode)) {
      visit(path, relative, StubTreeEntry::File);
    }
  }
}

}  // namespace orvane::stub_gen
