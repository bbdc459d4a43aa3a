// The types of `not`, `#` and unary minus, with the "__len" and "__unm" metamethods.
#pragma once

#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// The result for an operand type, or for an untyped operand (none).
std::optional<core::ValueType> unary_operator_type(const AnalysisContext& ctx, OperatorCode op,
                                                   const std::optional<core::ValueType>& operand);

}  // namespace orvane::engine::analysis::resolve
