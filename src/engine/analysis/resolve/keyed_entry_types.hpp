// The types of the values a table constructor gives under bracketed keys.
#pragma once

#include <optional>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// The resolved types of the values of the table's bracketed-key entries (literals widened
// unless `as_resolved`), untyped values left out; none when the table has no such entries.
std::optional<std::vector<core::ValueType>> resolve_field_type_in_chain(AnalysisContext& ctx, TableIndex table,
                                                                        bool as_resolved);

}  // namespace orvane::engine::analysis::resolve
