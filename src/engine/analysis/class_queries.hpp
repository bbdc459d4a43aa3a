// Questions about classes and the tables a type names: the variable that holds a
// function, the global table, refining a type by a class the file re-declares.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// The name of the first symbol (the file's, then the store's) with a version typed
// as that function. A linear scan: callers ask once per function.
std::optional<std::string> function_symbol_name(const AnalysisData& data, FunctionIndex function);

bool is_global_table(const AnalysisData& data, TableIndex table);

// For a named table whose first parent carries the same name: that parent's Table.
std::optional<core::ValueType> same_name_parent_type(const AnalysisData& data, const core::ValueType& type);
bool parent_is_same_class(const AnalysisData& data, TableIndex table, const core::ValueType& type);

// The current type `type` as refined by the class type `class_type`, when it applies.
std::optional<core::ValueType> refine_type_by_class(const AnalysisData& data, const core::ValueType& type,
                                                    const core::ValueType& class_type);
// The one refinement every non-nil member agrees on.
std::optional<core::ValueType> common_class_refinement(const AnalysisData& data,
                                                       std::span<const core::ValueType> types,
                                                       const core::ValueType& class_type);

// A Table's id, or the ids of a union's direct Table members (repeats kept).
std::vector<TableIndex> table_ids_of_type(const core::ValueType& type);

}  // namespace orvane::engine::analysis
