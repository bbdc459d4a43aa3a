// Per-file indexes of store ids: for every file path, the ids whose location lies there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/external_location.hpp"
#include "core/path_key.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/shared_map.hpp"

namespace orvane::engine::analysis::model::shared {

// File path (compared as a path) to its ids, each list in processing order.
using IdsByPath = core::PathMap<std::vector<std::uint64_t>>;

// Appends ids to their path's list, reusing the last list while the path text repeats: runs of
// ids from one file share a path, so most appends skip the hash lookup. Byte-equal paths are
// equal paths, and the map's nodes stay put, so the lists are those a lookup per id fills.
class IdAppender {
 public:
  explicit IdAppender(IdsByPath& out) : out_(out) {}
  void append(const std::string& path, std::uint64_t id) {
    // Compared with the map's own key, so a switch copies no path text.
    if (last_ == nullptr || path != *last_key_) {
      auto it = out_.try_emplace(path).first;
      last_key_ = &it->first;
      last_ = &it->second;
    }
    last_->push_back(id);
  }

 private:
  IdsByPath& out_;
  const std::string* last_key_ = nullptr;
  std::vector<std::uint64_t>* last_ = nullptr;
};

// The ids of the list that have a location, grouped by the location's path.
template <class K>
IdsByPath group_ids_by_path(const std::vector<K>& ids, const SharedMap<K, core::ExternalLocation>& locations) {
  IdsByPath out;
  IdAppender appender(out);
  for (K id : ids)
    if (const core::ExternalLocation* at = locations.get(id)) appender.append(at->path, core::id_bits(id));
  return out;
}

// The union of two id sets: every id of the larger set (the first on a tie), then
// the other set's ids the larger lacks.
template <class K>
IdsByPath group_id_union_by_path(const IdSet<K>& a, const IdSet<K>& b,
                                 const SharedMap<K, core::ExternalLocation>& locations) {
  const IdSet<K>& larger = a.size() >= b.size() ? a : b;
  const IdSet<K>& smaller = &larger == &a ? b : a;
  IdsByPath out;
  IdAppender appender(out);
  auto add = [&](K id) {
    if (const core::ExternalLocation* at = locations.get(id)) appender.append(at->path, core::id_bits(id));
  };
  for (K id : larger) add(id);
  for (K id : smaller)
    if (!larger.contains(id)) add(id);
  return out;
}

// The keys of a map whose values begin with a file path (`path_of(value)`), in the map's order.
template <class Map, class PathOf>
IdsByPath group_map_ids_by_path(const Map& map, PathOf&& path_of) {
  IdsByPath out;
  IdAppender appender(out);
  for (const auto& [id, value] : map) appender.append(path_of(value), core::id_bits(id));
  return out;
}

}  // namespace orvane::engine::analysis::model::shared
