// What a condition's types decide: a verdict on a branch or loop condition, the
// variables it reads, and the comparisons of literal types it rests on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/model/expr.hpp"

namespace orvane::engine::diagnostics {

struct ConditionVerdict {
  enum class Kind : std::uint8_t { None, AlwaysTruthy, AlwaysFalsy, NotOfTruthy, NotOfFalsy, AlwaysTrue, AlwaysFalse };
  Kind kind = Kind::None;
  // The judged type of the four kinds that carry one.
  std::optional<core::ValueType> type;
};

// An unstored comparison or `not`: its display is a plain boolean or nothing whatever its
// operands show, so a truthiness or secret test of it needs no walk.
// Inline: the checks ask it of nearly every operand they meet.
inline bool shows_boolean_or_nothing(const analysis::AnalysisData& data, analysis::ExprId expr) {
  if (expr.is_global() || (expr.value() < data.expr_type_memo.size() && data.expr_type_memo[expr.value()]))
    return false;
  const analysis::Expr& e = data.expr(expr);
  if (const auto* binary = e.as<analysis::Expr::Binary>()) return analysis::is_comparison(binary->op);
  const auto* unary = e.as<analysis::Expr::Unary>();
  return unary && unary->op == analysis::OperatorCode::Not;
}

ConditionVerdict analyze_condition(const analysis::FileAnalysis& file, analysis::ExprId condition);

// The (symbol, version) pairs a condition reads, through and/or, comparisons, `not`,
// view wrappers and the argument of the global `type`.
void collect_condition_refs(const analysis::FileAnalysis& file, analysis::ExprId expr,
                            std::vector<std::pair<analysis::SymbolIndex, std::uint64_t>>& out);

// The literal type a constant was written as (a number's text, a string's text), else
// the expression's display type.
std::optional<core::ValueType> literal_display_type(const analysis::FileAnalysis& file, analysis::ExprId expr);

bool values_never_equal(const core::ValueType& p, const core::ValueType& q);
bool same_literal_value(const core::ValueType& p, const core::ValueType& q);
std::uint8_t value_kind_class(const core::ValueType& type);
// The names Lua's `type` can give for a value of the type; false when it cannot tell.
bool lua_type_names_of(const core::ValueType& type, std::vector<std::string>& out);

std::optional<std::string> string_literal_of(const analysis::FileAnalysis& file, analysis::ExprId expr);
// The argument of a one-argument call of the global `type` (not a local of that name).
std::optional<analysis::ExprId> type_call_argument(const analysis::FileAnalysis& file, analysis::ExprId expr);
// The same variable, or the same field names on the same variable (versions ignored).
bool same_access_path(const analysis::FileAnalysis& file, analysis::ExprId x, analysis::ExprId y);
// Number enums read as `number`, every other enum as `string`, also as union members.
core::ValueType expand_enum_types(const analysis::FileAnalysis& file, const core::ValueType& type);
bool is_narrowed_literal_set_variable(const analysis::FileAnalysis& file, analysis::ExprId expr);

}  // namespace orvane::engine::diagnostics
