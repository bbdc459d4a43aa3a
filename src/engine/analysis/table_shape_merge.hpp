// merge_types_into_table_shape: a declared table type with the fields that the
// table shapes of its values add to it.
#pragma once

#include <optional>
#include <span>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// For a `Table` with an id: the fields of the values' table shapes (a shape, or the
// shape members of a union or intersection) that the table does not have (through
// find_field), one entry per name with the union of its types, as an intersection
// of the table type and a shape of those fields; the table keeps its id, so its own
// fields still answer through it. None when nothing is added or the type names no table.
std::optional<core::ValueType> merge_types_into_table_shape(const AnalysisData& data,
                                                            const core::ValueType& table_type,
                                                            std::span<const core::ValueType> values);

}  // namespace orvane::engine::analysis
