// Table field helpers of the builds: field lookup through parents, anonymous tables held by
// declared fields, placeholder fields, merging two tables, field locations, and what a
// declared type makes of a nested table value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/external_location.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/expr.hpp"
#include "engine/analysis/model/layered_vec.hpp"
#include "engine/analysis/model/shared_map.hpp"
#include "engine/analysis/model/table_info.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::annotations {
struct ExternalGlobal;
}

namespace orvane::engine::pre_globals {

// The table's own field `name`, else the first found in the fields of its parents (one level:
// the builds keep `parents` complete). `index` is a store position.
const model::FieldInfo* find_table_field(const Tables& tables, std::uint64_t index, std::string_view name);

// The anonymous table that a declared field (one in `declared_fields`) holds as a constant.
std::optional<TableIndex> declared_nested_table(const DeclaredFieldSet& declared_fields, const Tables& tables,
                                                const Exprs& exprs, TableIndex table, std::string_view name);

// True when the field only holds a placeholder that a real definition may replace.
bool is_placeholder_field(const Tables& tables, const Exprs& exprs, const NamePairSet& declared_class_fields,
                          TableIndex table, std::string_view name);

// Copies the source's fields into the target (the target's fields win, except placeholders
// that a function literal replaces in an anonymous target); anonymous nested tables on both
// sides merge one level down, the cache following the target. Depth 17 and more does nothing.
void merge_table_fields(TableIndex source, TableIndex target, std::string_view path, Tables& tables,
                        const Exprs& exprs, PathTables& path_tables, std::uint32_t depth);

// Records the global's declaration as the location of the table's field `name`.
void copy_field_location(FieldLocations& field_locations, TableIndex table, std::string_view name,
                         const annotations::ExternalGlobal& global);

// Gives the anonymous table `value` that field `name` of `holder` holds the classes that the
// declared type names (their lineage as parents), or the fields of the anonymous shapes it names.
void apply_declared_table_type(TableIndex holder, std::string_view name, TableIndex value,
                               const std::optional<core::ValueType>& declared, Tables& tables, bool workspace);

// (class name, field name) of every declared field that the declaration does not mark inferred.
NamePairSet declared_class_field_pairs(std::span<const annotations::ClassDeclaration> declarations);

}  // namespace orvane::engine::pre_globals
