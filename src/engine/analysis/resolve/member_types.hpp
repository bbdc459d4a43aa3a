// The member-type rule's own list operation and own-field lookup (the member types themselves are declared
// with the other field reads in field_types.hpp).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::resolve {

// The list without repeats (`ValueType` equality), the first of each kept in place.
void dedup_type_list(std::vector<core::ValueType>& types);

// Removes the members that are open tables, keeping the order of the others.
void retain_types_failing_check(const AnalysisData& data, std::vector<core::ValueType>& types);

// The field in the table's own map (the file's overlay first for a shared table), not inherited.
const FieldInfo* own_map_field(const AnalysisData& data, TableIndex table, std::string_view name);

// The one table a field of the receiver type is read from, when the type designates one:
// the first member of an intersection whose own map has the name.
std::optional<TableIndex> type_field_union(const AnalysisData& data, const core::ValueType& type,
                                           std::string_view name);

}  // namespace orvane::engine::analysis::resolve
