// The finishing steps of both builds on the add-on namespace table: namespace fields named
// like classes merge into the class, and classes that files declare their namespace to be
// exchange fields with the namespace.
#pragma once

#include <string>

#include "core/path_key.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals {

// A namespace field named like a class whose value is a table of its own: that table's fields
// move into the class (the class's own win) and the field points at the class table.
void merge_addon_fields_into_classes(model::PreResolvedGlobals& store);

// Source file (compared as a path) to the class its add-on namespace is declared to be.
using AddonNamespaceClasses = core::PathMap<std::string>;

// Each class named in the map and the namespace table exchange fields (a namespace field goes
// to the class of the nearest declaring file); namespace methods of a mapped file get the
// class as the type of `self`.
void distribute_addon_namespace(model::PreResolvedGlobals& store, const AddonNamespaceClasses& addon_namespace_classes);

// Types the first parameter of function `function` as table `new_table` when it is typed as
// table `old_table`.
void retype_self_param(model::PreResolvedGlobals& store, FunctionIndex function, TableIndex old_table,
                       TableIndex new_table);

}  // namespace orvane::engine::pre_globals
