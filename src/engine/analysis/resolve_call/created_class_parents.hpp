// A function that creates a class from a string argument takes the further string
// arguments as the names of its parents: they are appended with the fields they bring.
#pragma once

#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

// Changes the created class table (its parents, fields and field marks).
void add_created_class_parents(AnalysisContext& ctx, const BindCallInputs& in, const BindingMap& bindings);

}  // namespace orvane::engine::analysis::resolve_call
