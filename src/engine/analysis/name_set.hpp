// NameSet: a small open-addressed set of borrowed names for one walk's seen-name tests.
#pragma once

#include <functional>
#include <string_view>

#include "core/open_set.hpp"

namespace orvane::engine::analysis {

// The names are views: the strings they view outlive the set. Lookups are the hot path of
// hierarchy walks, where a node-based set paid an allocation per name.
using NameSet = core::OpenSet<std::string_view, std::hash<std::string_view>>;

}  // namespace orvane::engine::analysis
