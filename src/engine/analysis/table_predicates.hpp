// Small predicates over tables, types, parameters and stub fields: empty, blank and
// untyped tables, class-like types, string method tables, literal-union parameters,
// where a stub field is declared.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/external_location.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

bool type_is_empty_table(const AnalysisData& data, const core::ValueType& type);
bool table_type_is_class(const AnalysisData& data, const core::ValueType& type);
// Bare, and no items, builder, extends or enum kind.
bool table_is_blank(const AnalysisData& data, TableIndex table);
bool type_is_untyped_table(const AnalysisData& data, const core::ValueType& type);

// The table the global `string` holds, for string types (through Secret).
std::optional<TableIndex> string_methods_table(const AnalysisData& data, const core::ValueType& type);
bool type_has_string_methods(const AnalysisData& data, const core::ValueType& type);
// Appends each member's string methods table unless listed already.
void collect_string_methods_tables(const AnalysisData& data, const core::ValueType& type,
                                   std::vector<TableIndex>& tables);

// The own symbol's first version is a constant whose type (or a member of it) equals `type`.
bool symbol_constant_type_matches(const AnalysisData& data, SymbolIndex symbol, const core::ValueType& type);
// A parameter declared as a union of at least two literal values (nil aside).
bool param_is_literal_union(const AnalysisData& data, SymbolIndex symbol);
// The table constraint of generic `name` in the first function that has the parameter.
std::optional<core::ValueType> param_generic_table_constraint(const AnalysisData& data, SymbolIndex symbol,
                                                              std::string_view name);

// A shared constant of an unnamed, non-bare store table whose value no other file writes.
bool shared_expr_is_anonymous_table(const AnalysisData& data, ExprId expr);
// The value type of the first map table of the list that has one.
std::optional<core::ValueType> first_map_value_type(const AnalysisData& data, std::span<const TableIndex> tables);

// The store records definition sites for the field's value, none in this file.
bool field_declared_elsewhere_only(const AnalysisData& data, const FieldInfo& field);
// The recorded definition sites of the field's value that lie in this file.
std::optional<std::vector<core::ExternalLocation>> expr_locations_in_file(const AnalysisData& data,
                                                                          const FieldInfo& field);

}  // namespace orvane::engine::analysis
