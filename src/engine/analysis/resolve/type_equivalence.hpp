// The loose comparisons of collected types: structural compatibility of functions,
// tables, unions and intersections made from annotations.
#pragma once

#include <cstdint>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Whether two types have the same structure (callers pass depth 0).
bool types_structurally_compatible(AnalysisContext& ctx, const core::ValueType& a, const core::ValueType& b,
                                   std::uint32_t depth);

}  // namespace orvane::engine::analysis::resolve
