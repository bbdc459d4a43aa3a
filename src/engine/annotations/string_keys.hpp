// Hash containers keyed by owned strings that also look up by string_view without copying the key.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace orvane::engine::annotations {

struct StringKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class V>
using StringKeyMap = std::unordered_map<std::string, V, StringKeyHash, std::equal_to<>>;
using StringKeySet = std::unordered_set<std::string, StringKeyHash, std::equal_to<>>;

}  // namespace orvane::engine::annotations
