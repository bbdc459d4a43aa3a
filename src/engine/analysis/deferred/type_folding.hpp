// Folding and judging the types other files give: one type from several writers' lists,
// the test for types that say nothing, and the rewrites that tie a type to a store table.
#pragma once

#include <optional>
#include <vector>

#include "core/ids.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

using core::ValueType;

// One type from several writers' types; none when the list is empty, mixes a table without
// id with a table with id, is only nil, or says nothing. `strip_nil` leaves nil out of a union.
std::optional<ValueType> union_writer_types(std::vector<ValueType> types, bool strip_nil);

// Any, the intersection of a plain function and a plain table, an intersection of only such
// types, or a union whose members other than nil are all such.
bool is_uninformative(const ValueType& type);

// Function or function signature, also inside a union or intersection.
inline bool contains_function(const ValueType& type) { return type.is_function_like(); }

// The type as an intersection with store table `table` (nil kept outside the intersection).
ValueType intersect_with_global_table(const ValueType& type, core::TableIndex table);

// When some entry is an informative indexed table, the bare and any-valued empty tables
// beside it say less and are dropped (members of a union too).
std::vector<ValueType> drop_bare_tables_if_structured(std::vector<ValueType> types,
                                                      const model::PreResolvedGlobals& store);

// Drops bare tables and field-less shapes whose value type is or holds any; inside a union
// the members go, and the rest is united again. The other types keep their order.
std::vector<ValueType> filter_structured_types(std::vector<ValueType> types);

// Shape fields typed nil become any (member-wise over unions).
ValueType widen_shape_nil_fields(const ValueType& type);

// A shape without key or value type gets string keys of `value` (member-wise over unions).
ValueType add_string_index(const ValueType& type, const ValueType& value);

// Any, a function without id, or a union or intersection holding one at any depth.
bool has_untyped_part(const ValueType& type);

// A bare table (nil allowed beside it) becomes store table `table`; anything else is
// intersected with it.
ValueType widen_with_table(const ValueType& type, core::TableIndex table);

}  // namespace orvane::engine::analysis::deferred
