// What the nil rules share: a type that may be nil, and whether a flow fact at a
// position already covers an expression.
#pragma once

#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::diagnostics {

// Nil, or a union with a nil member (no other unwrapping).
bool type_is_possibly_nil(const core::ValueType& type);

// The expression's display type when it is possibly nil; none otherwise.
std::optional<core::ValueType> possibly_nil_display_type(const analysis::FileAnalysis& file, analysis::ExprId expr);

// Passes when a scope covers the position and no flow fact there covers the expression.
bool flow_check_passes(const analysis::FileAnalysis& file, analysis::ExprId expr, analysis::TextSize position);

}  // namespace orvane::engine::diagnostics
