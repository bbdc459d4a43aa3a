// Whether a type mentions a generic type variable, following the table and function
// records it names. Records may refer to themselves; both walks keep visited sets.
#pragma once

#include <span>
#include <string>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// A type variable whose name is not among `bound` (a class adds its own generic
// parameters for what it holds).
bool type_has_free_type_variable(const AnalysisData& data, const core::ValueType& type,
                                 IdSet<TableIndex>& visited, std::span<const std::string> bound);

// Some own field of the table has a declared type with a free type variable.
bool fields_have_free_type_variable(const AnalysisData& data, TableIndex table, IdSet<TableIndex>& visited,
                                    std::span<const std::string> bound);

// Any type variable: in unions, a table's key and value types, a function's return
// annotations, parameter types and overloads.
bool type_contains_type_variable(const AnalysisData& data, const core::ValueType& type);

}  // namespace orvane::engine::analysis
