// Instance table normalisation: tables that stand for a value of a class get the full
// lineage as parents, lose the fields their class answers, and nested tables that a class
// field types as a class become instances of it.
#pragma once

#include <cstdint>

#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals {

// Only tables at store position `first` or later are normalised and counted as the build's own.
void normalize_instance_tables(Tables& tables, const Exprs& exprs, const DeclaredClassFields& declared_class_fields,
                               FieldLocations& field_locations, std::uint64_t first);

}  // namespace orvane::engine::pre_globals
