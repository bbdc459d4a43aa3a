// Binary expressions: both operands resolved, the optional-field step of `and` /
// `or`, and the results when one or both operands are untyped.
#pragma once

#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// The result from the operand types; an absent operand has no type yet.
std::optional<core::ValueType> binary_expression_type(const AnalysisContext& ctx, OperatorCode op,
                                                      const std::optional<core::ValueType>& left,
                                                      const std::optional<core::ValueType>& right);

// The left operand of `and` / `or` that reads a field flagged optional admits nil:
// the left type joined with nil; otherwise the left type unchanged.
core::ValueType with_optional_field_nil(AnalysisContext& ctx, ExprId left_expr, core::ValueType left);

}  // namespace orvane::engine::analysis::resolve
