// Merging the paths that name one file.
#include "workspace/discovery/dedupe_by_file_identity.hpp"

#include <string>
#include <unordered_map>

#include "workspace/discovery/file_identity.hpp"
#include "workspace/discovery/path_link.hpp"

namespace orvane::workspace {

// Finds paths that name the same file through two hash maps, one keyed by device and inode, the
// other by path text for files that cannot be queried. The first loop only marks survivors in
// kept; the second compacts the vector in place, preserving order.
void dedupe_by_file_identity(std::vector<std::filesystem::path>& paths) {
  std::unordered_map<FileIdentity, std::size_t, FileIdentityHash> by_identity;
  std::unordered_map<std::string, std::size_t> by_text;
  std::vector<bool> kept(paths.size(), false);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::size_t* slot = nullptr;
    bool fresh = false;
    if (auto id = file_identity_of_path(paths[i])) {
      auto [it, inserted] = by_identity.try_emplace(*id, i);
      slot = &it->second;
      fresh = inserted;
    } else {
      auto [it, inserted] = by_text.try_emplace(paths[i].native(), i);
      slot = &it->second;
      fresh = inserted;
    }
    if (fresh) {
      kept[i] = true;
      continue;
    }
    const std::size_t k = *slot;
    // Replaces only when the earlier path passes through a link and the later one does not: if
    // index 0 is linked and index 2 direct, 0 is dropped and 2 kept.
    if (path_runs_through_link(paths[k], paths[i]) && !path_runs_through_link(paths[i], paths[k])) {
      kept[k] = false;
      kept[i] = true;
      *slot = i;
    }
  }
  std::size_t out = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!kept[i]) continue;
    if (out != i) paths[out] = std::move(paths[i]);
    ++out;
  }
  paths.resize(out);
}

}  // namespace orvane::workspace
