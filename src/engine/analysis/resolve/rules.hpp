// The per-variant rules that resolve_expr_uncached hands an expression to, one
// slot each; each lives in the file of its rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Expr::Binary, with untyped operands and the optional-field rule of `and` / `or`.
std::optional<core::ValueType> resolve_binary(AnalysisContext& ctx, ExprId id, const Expr::Binary& expr);
// Expr::Unary: `not`, `#` and unary minus, with the "__len" and "__unm" metamethods.
std::optional<core::ValueType> resolve_unary(AnalysisContext& ctx, ExprId id, const Expr::Unary& expr);
// Expr::FieldAccess: the access, then generic priming, then the secret rule.
std::optional<core::ValueType> resolve_field_access(AnalysisContext& ctx, ExprId id, const Expr::FieldAccess& expr);
// Expr::BracketIndex.
std::optional<core::ValueType> resolve_bracket_index(AnalysisContext& ctx, ExprId receiver, ExprId key,
                                                     std::optional<std::string> key_name);
// Expr::VarargValue.
std::optional<core::ValueType> resolve_vararg_value(AnalysisContext& ctx, ExprId id, std::uint64_t index,
                                                    bool file_level);
// Whether an expression can never be nil (the witness test of Expr::ClassNarrow).
bool expr_never_nil(AnalysisContext& ctx, ExprId id);
// Expr::CallReturn: a generic `for` loop variable.
std::optional<core::ValueType> for_loop_variable_type(AnalysisContext& ctx, ExprId iterator, std::uint64_t index,
                                                      std::optional<ExprId> state);
// Expr::OverloadReturn and Expr::BranchMerge.
std::optional<core::ValueType> resolve_overload_return(AnalysisContext& ctx, ExprId id,
                                                       const Expr::OverloadReturn& expr);
std::optional<core::ValueType> resolve_branch_merge(AnalysisContext& ctx, ExprId id, const Expr::BranchMerge& expr);

}  // namespace orvane::engine::analysis::resolve
