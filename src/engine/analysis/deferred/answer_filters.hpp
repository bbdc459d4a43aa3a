// Tests and rewrites of the answers that deferred lookups hand back to a reading file.
#pragma once

#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

using core::ValueType;

// Strict answers (the method-owner lookup) drop a type that holds a table without id.
std::optional<ValueType> usable_answer(std::optional<ValueType> type, bool strict);

// The current table shape with the answer's shape fields merged in: a new name is added,
// a shared name gets the union of both types. A current type that is no shape, or an answer
// without shape fields, leaves the current type as it is.
ValueType type_with_table_fields(const ValueType& answer, const ValueType& current);

// A table shape, or a store table (within the store), whose value type is present and says
// something: not any, and no union or intersection member that contains any.
bool table_value_is_informative(const model::PreResolvedGlobals& store, const ValueType& type);
// The same test, under the name the field-harvest steps use.
bool global_table_declared_type_check(const model::PreResolvedGlobals& store, const ValueType& type);

}  // namespace orvane::engine::analysis::deferred
