// Generic binding from one call argument: walks a parameter's declared annotation
// type beside what the analysis knows of the argument and records what each
// generic name stands for. Reports nothing; what it cannot work out stays unbound.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis {

// Generic name to bound type, for one call; and the names bound from array elements.
using GenericBindingMap = StringMap<core::ValueType>;
using GenericNameSet = StringSet;

// `generic_names` are the callee's generic parameter names; `callee_generics` its
// `generics` (name, constraint); `defclass` the generic name whose string argument
// defines a class. May append one class table to the context.
void bind_generics_from_argument(AnalysisContext& ctx, const annotations::AnnotationType& declared,
                                 std::span<const std::string> generic_names,
                                 std::span<const GenericParam> callee_generics,
                                 const std::optional<std::string>& defclass, ExprId argument,
                                 GenericBindingMap& bindings, GenericNameSet& element_bound);

}  // namespace orvane::engine::analysis
