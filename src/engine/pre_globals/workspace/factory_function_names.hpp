// The names of a store's functions whose calls produce a type chosen by their arguments, for
// regrouping workspace globals over the stub store.
#pragma once

#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::pre_globals::workspace {

// A `defclass` function, or one with a parameter written as a backtick generic name that a
// written result mentions.
bool is_factory_function(const analysis::model::Function& function);

// Global names bound to such a function (or to a table whose call function is one), then the
// names of table fields whose value is a literal of one.
analysis::model::StringSet collect_factory_function_names(const analysis::model::PreResolvedGlobals& store);

// `collect_factory_function_names` of the store, computed once and kept in the store: the stub
// store never changes after loading.
const analysis::model::StringSet& factory_function_names(const analysis::model::PreResolvedGlobals& store);

}  // namespace orvane::engine::pre_globals::workspace
