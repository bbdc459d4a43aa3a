// Lists of element types collected from a table's writes: entries are kept once
// up to equality and structural compatibility, and nil leaves appended values.
#pragma once

#include <optional>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Adds `type` unless an entry is equal to it or structurally compatible with it.
void add_element_type_distinct(AnalysisContext& ctx, std::vector<core::ValueType>& list, core::ValueType type);

// `type` without its nil members; none when nothing is left.
std::optional<core::ValueType> drop_nil_element(const core::ValueType& type);

// The element a written value gives: without nil under an append key; none when nothing
// is left, or when a plain key is given nil (that removes an entry).
std::optional<core::ValueType> written_value_element(core::ValueType value, bool appends);

// The type of a list of element types: its one entry, or the union of all.
core::ValueType union_of_element_types(std::vector<core::ValueType> list);

}  // namespace orvane::engine::analysis::resolve
