// Small operations on types that the fixpoint, bracket reads and the condition
// rules share: the class table a type names, indexing a table shape with a key
// expression, replacing a table id inside a type, and whether a table has element
// writes.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// A Table whose table has a class name, or the first union member that is one.
std::optional<std::pair<TableIndex, std::string>> named_table_of_type(const AnalysisData& data,
                                                                      const core::ValueType& type);

// The shape's fields that the key's string literals name; failing that, every
// field type free of type variables, and nil (the key may name none of them).
std::optional<core::ValueType> shape_dynamic_key_type(AnalysisContext& ctx, const core::TableShape& shape,
                                                      ExprId key);

// Appends `type` unless the list holds an equivalent type already.
void add_unless_equivalent(const AnalysisData& data, std::vector<core::ValueType>& list,
                           const core::ValueType& type);

// Table(from) becomes Table(to), also among union and intersection members.
core::ValueType substitute_table_id(core::ValueType type, TableIndex from, TableIndex to);

// The table has append writes, or calls store values into it.
bool table_has_element_writes(AnalysisContext& ctx, TableIndex table);

}  // namespace orvane::engine::analysis::resolve
