// Pruning of placeholder fields: a class field typed only with the placeholder `any`
// gives way to the type an ancestor class declares for it.
#pragma once

#include <span>
#include <string_view>

#include "engine/annotations/declarations.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals::shared {

// Removes each inherited placeholder field, and its location, from the class tables.
void prune_inherited_placeholder_fields(std::span<const annotations::ClassDeclaration> declarations,
                                        const ClassMap& class_tables, Tables& tables,
                                        const DeclaredClassFields& declared_class_fields,
                                        FieldLocations& field_locations);

// True when field `name` of the declaration's class table is an undeclared `any` placeholder
// and the first ancestor that decides gives the field a real type.
bool is_inherited_placeholder(const DeclaredClassFields& declared_class_fields,
                              const annotations::ClassDeclaration& declaration, TableIndex class_table,
                              const Tables& tables, std::string_view name);

}  // namespace orvane::engine::pre_globals::shared
