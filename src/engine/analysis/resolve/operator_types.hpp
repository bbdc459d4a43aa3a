// The types of binary operations on typed operands: the operator table that type
// display shares (operator_result_type), its metamethod fallback on tables
// (binary_operator_type), the operand tests the invalid-operation rule also asks,
// and the rules of `and` / `or` and of secret operands.
#pragma once

#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// `+`, `-`, `*`, `/`, `%`, `^`.
bool is_arithmetic_operator(OperatorCode op);

// Pure: reads no context. No type when the operator does not apply to the operands.
std::optional<core::ValueType> operator_result_type(OperatorCode op, core::ValueType left, core::ValueType right);

// operator_result_type with its union de-duplicated; failing that, for `..` and
// arithmetic, the metamethod of the left operand's table, else the right one's.
std::optional<core::ValueType> binary_operator_type(const AnalysisContext& ctx, OperatorCode op,
                                                    const core::ValueType& left, const core::ValueType& right);

// A string (any) with a number or string, or a number with a string; never a union.
bool string_number_coercible(const core::ValueType& left, const core::ValueType& right);
// One side admits nil and both are exactly `number` once nil is gone.
bool nil_tolerant_number_operands(const core::ValueType& left, const core::ValueType& right);
// Whether `<`, `>`, `<=`, `>=` apply.
bool ordered_comparable(const core::ValueType& left, const core::ValueType& right);

// `and` / `or` on unwrapped, secret-free operands: Lua returns one of the operands.
core::ValueType logical_operator_type(OperatorCode op, const core::ValueType& left, const core::ValueType& right);

// The rule for operands that contain a secret: the plain result on the operands
// without their secrets, made secret again as the operator passes secrets on.
std::optional<core::ValueType> secret_operator_type(OperatorCode op, const core::ValueType& left,
                                                    const core::ValueType& right);

// The operator table on secret-free operands (wrappers still on).
std::optional<core::ValueType> plain_operator_type(OperatorCode op, core::ValueType left, core::ValueType right);

}  // namespace orvane::engine::analysis::resolve
