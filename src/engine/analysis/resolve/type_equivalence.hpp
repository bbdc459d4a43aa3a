// Weaker tests than type equality for collected lists of types: equivalence
// (same-named tables with equivalent key and value types) and structural
// compatibility (synthetic functions, unnamed tables, unions and intersections
// compared by their parts). Both are bounded in depth, so self-referring table
// types end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Nested table levels after which two tables count as different.
inline constexpr std::uint32_t EQUIVALENCE_DEPTH_LIMIT = 10;
// The deepest level at which functions, tables, unions and intersections are compared.
inline constexpr std::uint32_t STRUCTURAL_DEPTH_LIMIT = 8;

// Callers pass depth 0.
bool types_equivalent(const AnalysisData& data, const core::ValueType& a, const core::ValueType& b,
                      std::uint32_t depth);

// The type of a field's value expression in the structural comparison.
using ExprTypeOf = std::function<std::optional<core::ValueType>(ExprId)>;

// Field value types come from `expr_type`. Callers pass depth 0.
bool types_structurally_compatible(const AnalysisData& data, const core::ValueType& a, const core::ValueType& b,
                                   std::uint32_t depth, const ExprTypeOf& expr_type);
// Field value types as resolve_expr gives them.
bool types_structurally_compatible(AnalysisContext& ctx, const core::ValueType& a, const core::ValueType& b,
                                   std::uint32_t depth);

}  // namespace orvane::engine::analysis::resolve
