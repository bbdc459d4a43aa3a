// Name-keyed containers of the global declaration scan and the alias entries they hold.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/text_hash.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::annotations {

// The hash of a scanned name, inline (`core::text_hash`). Not `noexcept` on purpose: the
// standard tables then keep each node's hash, so a probe compares hashes before bytes and
// walking a bucket never hashes a neighbour again.
struct NameHash {
  std::size_t operator()(std::string_view name) const { return core::text_hash(name); }
};

// Keys are views into the scanned tree's text (names as written, compared byte for byte);
// the tree outlives the scan, so no key is copied. The scan allocates its maps from one arena
// released at its end; made elsewhere they use the default resource. No output follows their order.
template <class V>
using NameMap = std::pmr::unordered_map<std::string_view, V, NameHash>;
using NameSet = std::pmr::unordered_set<std::string_view, NameHash>;

// Lookups that never probe an empty container.
template <class Map>
auto find_name(Map& map, std::string_view name) -> decltype(&map.begin()->second) {
  if (map.empty()) return nullptr;
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}
inline bool has_name(const NameSet& set, std::string_view name) { return !set.empty() && set.contains(name); }
template <class V>
bool has_name(const NameMap<V>& map, std::string_view name) {
  return !map.empty() && map.contains(name);
}

// `local N = A.B.x`: the global path a local stands for, from the offset of its statement.
struct PathAliasEntry {
  std::vector<std::string> path;  // two segments or more
  syntax::TextSize offset = 0;
  // Aliases resolved one through another; a chain stops growing past a fixed length.
  std::uint32_t links = 1;
  friend bool operator==(const PathAliasEntry&, const PathAliasEntry&) = default;
};

// `local N = G` or `local N = _G.G`: the plain global a local copies, from the offset of its statement.
struct GlobalCopyEntry {
  std::string global;
  syntax::TextSize offset = 0;
  friend bool operator==(const GlobalCopyEntry&, const GlobalCopyEntry&) = default;
};

}  // namespace orvane::engine::annotations
