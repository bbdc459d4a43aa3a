// Union building with an explicit threshold for the hashed duplicate removal,
// so that tests can check the hashed path against the pairwise one.
#pragma once

#include <cstddef>
#include <vector>

#include "core/value_type.hpp"

namespace orvane::core::detail {

// Lists of at least this many flattened members remove duplicates by hashing.
inline constexpr std::size_t kUnionHashThreshold = 17;

ValueType union_of_impl(std::vector<ValueType> types, std::size_t hash_threshold);

}  // namespace orvane::core::detail
