// Small numbers for the paths the cache names, so cached dependency lists are flat id vectors.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/deferred/deferred_records.hpp"

namespace orvane::engine::analysis::deferred {

// Grow-only: an id, once given, names its path for the table's life. Paths equal by
// component (either separator) share one id. Thread-safe; its lock is a leaf.
class PathIds {
 public:
  // The path's id, made on first sight.
  std::uint32_t intern(std::string_view path);
  // Null when the path was never interned.
  std::optional<std::uint32_t> find(std::string_view path) const;

  // A sorted, duplicate-free, exactly sized id list of the paths.
  std::vector<std::uint32_t> intern_all(const PathSet& paths);

  // Reads paths under one shared lock; no interning while a reader lives on the same thread.
  class Reader {
   public:
    explicit Reader(const PathIds& ids) : ids_(ids), lock_(ids.mutex_) {}
    const std::string& path(std::uint32_t id) const { return ids_.paths_[id]; }
    std::optional<std::uint32_t> find(std::string_view path) const;

   private:
    const PathIds& ids_;
    std::shared_lock<std::shared_mutex> lock_;
  };

 private:
  mutable std::shared_mutex mutex_;
  PathMap<std::uint32_t> ids_;
  std::deque<std::string> paths_;  // by id
};

// Membership in a sorted id list.
inline bool ids_contain(std::span<const std::uint32_t> ids, std::uint32_t id) {
  return std::binary_search(ids.begin(), ids.end(), id);
}

}  // namespace orvane::engine::analysis::deferred
