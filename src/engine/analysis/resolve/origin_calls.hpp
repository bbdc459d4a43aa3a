// Origin calls and memo refresh: the call an expression's value comes from (and
// whether it makes a class value), file-local copies per origin call, re-resolving
// single expressions, the expanded memo view and the constants seeded for shared values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Steps the origin walk takes before it gives up.
inline constexpr std::uint32_t ORIGIN_WALK_STEPS = 32;

struct OriginCall {
  // The call at `expr` makes a value of a class.
  bool creates_class = false;
  // Where the walk stopped.
  ExprId expr;
  friend bool operator==(const OriginCall&, const OriginCall&) = default;
};

// Follows versions, wrappers and calls that return an argument back to the call
// that made the value.
OriginCall expr_origin_call(const AnalysisContext& ctx, ExprId expr);

// The one class-making call every non-nil file-local value of the field comes from.
std::optional<ExprId> field_common_origin_call(const AnalysisContext& ctx, TableIndex table, std::string_view name);

// The argument index a call of `function` returns (its `narrows_arg`, counted for
// the call's form); none when it declares none or the count does not fit.
std::optional<std::uint64_t> returned_argument_of(const AnalysisData& data, FunctionIndex function, bool method_call);

// The function id this file uses for a shared function (a deferred analysis only).
FunctionIndex remapped_function(const AnalysisContext& ctx, FunctionIndex function);

// Gives the values of one origin call their own file-local copy of class table `table`.
std::optional<TableIndex> local_copy_for_origin(AnalysisContext& ctx, ExprId origin, TableIndex table);

// Forgets and resolves again, in order (a call's callee is forgotten with it).
void re_resolve_exprs(AnalysisContext& ctx, std::span<const ExprId> ids);

// The memoised type without nil, tables seen through their named parent views.
std::optional<core::ValueType> memo_type_expanded(const AnalysisContext& ctx, ExprId expr);

// Once per shared value expression: a constant of its cross-file type, when a
// file-local expression also writes the value.
void seed_shared_value(AnalysisContext& ctx, ExprId shared, std::span<const ExprId> further);

}  // namespace orvane::engine::analysis::resolve
