// A file's declarations grouped by name: each name with the positions of its records.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace orvane::workspace {

using PositionsByName = std::map<std::string, std::vector<std::size_t>>;

// Works for every record kind with a `name` field; positions ascend.
template <class T>
PositionsByName group_indices_by_name(const std::vector<T>& records) {
  PositionsByName out;
  for (std::size_t i = 0; i < records.size(); ++i) out[records[i].name].push_back(i);
  return out;
}

}  // namespace orvane::workspace
