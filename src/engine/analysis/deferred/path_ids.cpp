// The cache's path numbering.
#include "engine/analysis/deferred/path_ids.hpp"

#include <algorithm>
#include <mutex>

namespace orvane::engine::analysis::deferred {

// Each new path takes the current length of paths_ as its id, so paths_ turns an id back into its
// path and ids_ does the reverse. Known paths need just the shared lock; adding one changes both
// containers under the exclusive lock.
std::uint32_t PathIds::intern(std::string_view path) {
  {
    std::shared_lock lock(mutex_);
    if (auto it = ids_.find(path); it != ids_.end()) return it->second;
  }
  std::unique_lock lock(mutex_);
  // Another thread may have added the path between the two locks; without this second look it
  // would get two ids.
  if (auto it = ids_.find(path); it != ids_.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(paths_.size());
  paths_.emplace_back(path);
  ids_.emplace(std::string(path), id);
  return id;
}

std::optional<std::uint32_t> PathIds::find(std::string_view path) const {
  std::shared_lock lock(mutex_);
  auto it = ids_.find(path);
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::uint32_t> PathIds::intern_all(const PathSet& paths) {
  std::vector<std::uint32_t> out;
  out.reserve(paths.size());
  for (const std::string& path : paths) out.push_back(intern(path));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  out.shrink_to_fit();
  return out;
}

std::optional<std::uint32_t> PathIds::Reader::find(std::string_view path) const {
  auto it = ids_.ids_.find(path);
  if (it == ids_.ids_.end()) return std::nullopt;
  return it->second;
}

}  // namespace orvane::engine::analysis::deferred
