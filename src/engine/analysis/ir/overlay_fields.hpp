// Changing the file's own copy of a stub table's field in place.
#pragma once

#include <string_view>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

// The file's overlay record of the stub table's field, or null.
inline FieldInfo* overlay_field_mut(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  const auto it = ctx.field_overlay.find(table);
  return it == ctx.field_overlay.end() ? nullptr : it->second.find(name);
}

}  // namespace orvane::engine::analysis::ir
