// Empty function stubs (no parameters, returns or overloads), which collected
// types treat as the plain `function` type.
#pragma once

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// A Function with an id whose function is empty.
bool is_empty_function_type(const AnalysisContext& ctx, const core::ValueType& type);

}  // namespace orvane::engine::analysis::resolve
