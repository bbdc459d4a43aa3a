// The cross-file reference data a background warm-up hands back with its diagnostics.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/diagnostics/workspace_reference_index.hpp"

namespace orvane::workspace {

struct WarmReferences {
  // The reference record of every file the warm-up analysed, with its path, in file order.
  std::vector<std::pair<std::string, engine::diagnostics::FunctionReferences>> records;
  // Files the warm-up analysed without getting a reference record, in file order; files
  // that kept their earlier diagnostics are in neither list.
  std::vector<std::string> unrecorded_paths;
  // The warm-up covered the whole workspace: files it did not see have left it.
  bool complete = false;
};

}  // namespace orvane::workspace
