// Return lists of several alternatives: absorption of one list into another.
#pragma once

#include <cstddef>
#include <vector>

#include "core/value_type.hpp"

namespace orvane::engine::analysis::resolve {

// Folds list `absorbed` into list `absorbing` where the absorbing one only adds nil; true
// when it did (the absorbed list is then removed, so later indexes move down by one).
bool absorb_return_list(std::vector<std::vector<core::ValueType>>& lists, std::size_t absorbing,
                        std::size_t absorbed);

}  // namespace orvane::engine::analysis::resolve
