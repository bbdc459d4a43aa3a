// Store fields the file writes: whether the store still holds only a placeholder for
// one, and which other workspace files write it.
#pragma once

#include <optional>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

// Whether the store holds only a placeholder for the field, as the cross-file resolution
// judges it; without that resolution plugged in, no field is a placeholder.
bool field_is_unknown(const AnalysisContext& ctx, const FieldInfo& field);

// The writer records of the field's value whose file is not this one; none when the file has
// no path, the value has no records, or all are this file's.
std::optional<std::vector<WriterEntry>> field_writers_elsewhere(const AnalysisData& data, const FieldInfo& field);

}  // namespace orvane::engine::analysis::ir
