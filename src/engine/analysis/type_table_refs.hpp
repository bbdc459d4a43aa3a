// The tables a type refers to, and whether a table or a direct parent leaves its fields open.
#pragma once

#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// Appends the id of every Table with an id, through unions, intersections and the
// Secret, CaseInsensitive and OpaqueAlias wrappers; repeats stay.
void collect_type_table_refs(const core::ValueType& type, std::vector<TableIndex>& out);

// The table, or one of its direct parents, has `open_fields` set.
bool table_has_open_fields(const AnalysisData& data, TableIndex table);

}  // namespace orvane::engine::analysis
