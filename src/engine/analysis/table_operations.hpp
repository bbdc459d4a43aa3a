// Table operations of the context: unchanged inherited fields, open tables, the
// class a table stands for, fresh and call-result tables, the add-on namespace
// table, stub alias values, folding a table constructor into a declared type.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// The own field is an untouched copy of a direct parent's field.
bool field_inherited_unchanged(const AnalysisData& data, TableIndex table, std::string_view name);
// The table still holds exactly the fields it was created with.
bool table_fields_unchanged(const AnalysisData& data, TableIndex table);
// A table type without fixed fields, or an empty table shape.
bool type_is_open_table(const AnalysisData& data, const core::ValueType& type);

// The recorded class of the table, else the class of that name when it may be one.
std::optional<TableIndex> class_of_table(const AnalysisData& data, TableIndex table, std::string_view name);

// For `x.f = x.f or {}` and plain table values: the file's own unnamed, fresh table.
std::optional<TableIndex> fresh_table_value(const AnalysisData& data, ExprId expr, TableIndex receiver,
                                            std::string_view field);
// The table recorded for the call an expression stands for; made on first request.
std::optional<TableIndex> call_result_table(AnalysisContext& ctx, ExprId expr);
// A new table with the fields of the add-on namespace table, registered as a namespace table.
TableIndex new_addon_namespace_table(AnalysisContext& ctx);

// The expression's table holds a value union mixing tables with other values.
bool expr_table_mixed_value_union(const AnalysisData& data, ExprId expr);
// A union of two or more members, one of them neither a table nor a shape.
bool value_type_mixes_tables(const core::ValueType& type);
// The field's value is a store value other files write, not a known function for `expr`.
bool field_value_is_stub_alias(const AnalysisData& data, const FieldInfo& field, ExprId expr);
// A copy of the field with `expr` as a further value, for a store table constant
// assigned something that is not a table.
std::optional<FieldInfo> field_with_alias_value(const AnalysisData& data, const FieldInfo& field, ExprId expr);

// The declared type with the table constructor in place of its first class member
// (the table adopting that class when it has none yet), or added to it.
core::ValueType fold_table_into_type(AnalysisContext& ctx, TableIndex table, const core::ValueType& declared);

// The expression's value sources past the transparent ones, else the expression itself.
void expr_value_sources(const AnalysisData& data, ExprId expr, std::vector<ExprId>& out);

}  // namespace orvane::engine::analysis
