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

#include "syntax/text_range.hpp"

namespace orvane::engine::annotations {

// The hash of a scanned name, inline: names are short, and the scan hashes one for most of its
// lookups, so a call into the library's general hash costs more than the name. Eight bytes at a
// time, each mixed by a multiply, and the tail in two loads; the buckets take the value modulo a
// prime. Not `noexcept` on purpose: the standard tables then keep each node's hash, so a probe
// compares hashes before bytes and walking a bucket never hashes a neighbour again.
struct NameHash {
  std::size_t operator()(std::string_view name) const {
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    std::size_t n = name.size();
    // The length is spread first, so it never cancels against the bytes of a shorter name.
    std::uint64_t h = (0x9E3779B97F4A7C15ULL ^ n) * 0xD6E8FEB86659FD93ULL;
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, 8);
      h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
      h ^= h >> 32;
    }
    if (n > 0) {
      // The last one to seven bytes in at most two loads: from four bytes on, the first four and
      // the last four (overlapping); below, the first, middle and last byte. For one length the
      // bytes give one word each.
      std::uint64_t word = 0;
      if (n >= 4) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        word = (std::uint64_t{first} << 32) | last;
      } else {
        word = std::uint64_t{p[0]} | (std::uint64_t{p[n >> 1]} << 8) | (std::uint64_t{p[n - 1]} << 16);
      }
      h = (h ^ word) * 0xC4CEB9FE1A85EC53ULL;
    }
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
  }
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
