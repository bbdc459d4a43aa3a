// Store fields the file writes: whether the store still holds only a placeholder for
// one, and which other workspace files write it.
#pragma once

#include <optional>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

// Placeholder: no type and a store constant of `any` or an id-less table as value; the type
// `any`; or a carried-over table type without annotation text whose table is unknown or a
// store table open to methods.
bool field_is_unknown_by_default(const FieldInfo& field, const PreResolvedGlobals& store);

// The cross-file resolver's answer when it brings one, else the default.
bool field_is_unknown(const AnalysisContext& ctx, const FieldInfo& field);

// The writer records of the field's value whose file is not this one; none when the file has
// no path, the value has no records, or all are this file's.
std::optional<std::vector<WriterEntry>> field_writers_elsewhere(const AnalysisData& data, const FieldInfo& field);

}  // namespace orvane::engine::analysis::ir
