// Hash containers keyed by owned strings that also look up by string_view without copying the key.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/text_hash.hpp"

namespace orvane::engine::annotations {

// Not noexcept, on purpose: for such a hash the standard maps keep each entry's hash beside it,
// so a lookup compares those along its bucket chain instead of hashing every key it passes.
struct StringKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return core::text_hash(s); }
};

template <class V>
using StringKeyMap = std::unordered_map<std::string, V, StringKeyHash, std::equal_to<>>;
using StringKeySet = std::unordered_set<std::string, StringKeyHash, std::equal_to<>>;

}  // namespace orvane::engine::annotations
