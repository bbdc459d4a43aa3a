// The texts of a method's self return and of a list of type arguments.
#pragma once

#include <span>
#include <string>

#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

// "self", or "self<" + the self type arguments (each as its return annotation, with
// bound names replaced) + ">".
std::string self_return_text(const AnalysisData& data, const model::Function& function,
                             const GenericBindings* bindings = nullptr);

// Each type at depth 1, joined ", ".
std::string type_args_text(const AnalysisData& data, std::span<const core::ValueType> args);

}  // namespace orvane::engine::analysis::queries
