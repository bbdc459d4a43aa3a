// Path texts as map keys: one equality and one hash for every path-keyed map
// of the analysis, the store builds and the server.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace orvane::core {

// Two paths are equal when their component lists are: both "/" and "\" separate
// components, empty and "." components are dropped, the rest compare byte for byte.
// So "a/b/", "a//b", "a\\b" and "./a/b" are one key. Nothing is allocated.
bool path_key_equal(std::string_view a, std::string_view b) noexcept;
std::size_t path_key_hash(std::string_view path) noexcept;
// Component-list order: components byte for byte; a path that is a prefix of another first.
std::strong_ordering path_key_compare(std::string_view a, std::string_view b) noexcept;

// Calls `fn(component)` for each component in order.
template <class F>
void for_each_path_component(std::string_view path, F&& fn) {
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t j = i;
    while (j < path.size() && path[j] != '/' && path[j] != '\\') ++j;
    std::string_view part = path.substr(i, j - i);
    if (!part.empty() && part != ".") fn(part);
    i = j + 1;
  }
}

// Never mix these maps with the configuration's config::PathHash, which keeps "\" inside a
// name: one path would then be two keys.
struct PathKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view path) const noexcept { return path_key_hash(path); }
};
struct PathKeyEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return path_key_equal(a, b); }
};

template <class V>
using PathMap = std::unordered_map<std::string, V, PathKeyHash, PathKeyEq>;
using PathSet = std::unordered_set<std::string, PathKeyHash, PathKeyEq>;

}  // namespace orvane::core
