// Class table operations of the build passes: vararg call functions for named classes,
// the implicit self of methods, the class a global's own annotation names, and the type
// of a value declared as a class but built from a table constructor.
#pragma once

#include <optional>

#include "core/value_type.hpp"
#include "engine/pre_globals/shared/register_classes.hpp"
#include "engine/pre_globals/store_build_view.hpp"

namespace orvane::engine::annotations {
struct ExternalGlobal;
}

namespace orvane::engine::pre_globals::shared {

// Each class of the set without a call function gets `fun(...: any)` as an implicit one.
void add_vararg_param(const NameSet& vararg_class_names, StoreBuildView& view);

// Types the untyped first parameter of function `function` as table `table`; true when it did.
bool type_self_parameter(StoreBuildView& view, FunctionIndex function, TableIndex table);

// The class table that the global's first declared type names, when the global is typed by
// its own annotation or `force` is set.
std::optional<TableIndex> declared_class_of_global(const annotations::ExternalGlobal& global,
                                                   const ClassMap& classes, bool force);

// A declared class type `declared` combined with the constructor's table `table`: the class
// when it has every field of the table, else the intersection of both.
std::optional<core::ValueType> combine_table_ref_types(const core::ValueType& declared, TableIndex table,
                                                       const Tables& tables);

}  // namespace orvane::engine::pre_globals::shared
