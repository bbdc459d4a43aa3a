// Test helper: whether the shared table-id utility answers ids yet; the call-effect links
// form only through it.
#pragma once

#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::testing {

inline bool table_ids_available() {
  std::vector<TableIndex> ids;
  resolve_call::collect_table_ids(core::ValueType::table(TableIndex(1)), ids);
  return !ids.empty();
}

}  // namespace orvane::engine::analysis::testing
