// The store's half of the class lenses: the function members of its classes and their
// direct-parent links, worked out once per store because every lens request needs them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ids.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis::model {

struct ClassLensMembers {
  // Class name to the names of its function members.
  StringMap<StringSet> names;
  // (class name, member name) to the member's value.
  std::map<std::pair<std::string, std::string>, core::ExprId> values;
  // Parent class name to the number of store classes that list it as a direct parent.
  StringMap<std::uint64_t> parent_counts;
  // Store class name to the names of its named direct parents, one entry per link.
  StringMap<std::vector<std::string>> parent_names;
};

}  // namespace orvane::engine::analysis::model
