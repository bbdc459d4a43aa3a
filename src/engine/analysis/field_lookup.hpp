// Field lookup: which FieldInfo stands for a field of a table, through its own
// fields, the file's fields on shared tables, its direct parents, its base chain,
// the stub table it was made from and the stub class it stands for; the file's
// field overlay and further writes to a field. Results point into the context or
// the store and stay valid until the next write to the context.
#pragma once

#include <string>
#include <string_view>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// The table's own field (the file's overlay first for a shared table), else the
// own field of its first direct parent that has one; the file's class extensions
// answer before both when enabled.
const FieldInfo* find_own_field(const AnalysisData& data, TableIndex table, std::string_view name);

// The main lookup: own fields and direct parents, the base chain, the stub origin,
// the stub class counterpart.
const FieldInfo* find_field(const AnalysisData& data, TableIndex table, std::string_view name);

// The own lookup at each table of the base chain after `table`.
const FieldInfo* find_field_in_base_chain(const AnalysisData& data, TableIndex table, std::string_view name,
                                          IdSet<TableIndex>& visited);

// The field the file stored for `table` in its overlay.
const FieldInfo* overlay_field(const AnalysisData& data, TableIndex table, std::string_view name);
void set_overlay_field(AnalysisContext& ctx, TableIndex table, std::string name, FieldInfo field);

// The field as this file defines it on `table`, without inheritance or the store's own
// fields: a file table's own field, else the file's overlay entry of a shared table.
const FieldInfo* table_field(const AnalysisData& data, TableIndex table, std::string_view name);

// Records a further assignment of `value` to an existing field when the field is
// open to further values (untyped store values, weak fields typed any).
void record_field_write(AnalysisContext& ctx, TableIndex table, std::string_view name, ExprId value);

// Whether a table of the type (any member of a union or intersection) has the field.
bool type_has_field(const AnalysisData& data, std::string_view name, const core::ValueType& type);
// Whether a table of the type that has the field marks it optional.
bool type_field_is_optional(const AnalysisData& data, std::string_view name, const core::ValueType& type);
// An intersection member that is an own table with that own field and a derived table type.
bool intersection_declares_field(const AnalysisData& data, const core::ValueType& type, std::string_view name);

}  // namespace orvane::engine::analysis
