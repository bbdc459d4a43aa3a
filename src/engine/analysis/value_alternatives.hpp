// The leaf expressions a value may come from through `or` defaults and the
// `cond and a or b` idiom, each with a known type free of Any. One walk; the
// variants differ in where a leaf's type comes from.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// The caller's (expression, type) pairs; the first pair of an expression counts.
using LeafTypePairs = std::span<const std::pair<ExprId, std::optional<core::ValueType>>>;

std::vector<ExprId> value_alternatives_resolve(const AnalysisData& data, ExprId expr, LeafTypePairs types);
std::vector<ExprId> value_alternatives_resolve_each(const AnalysisData& data, std::span<const ExprId> exprs,
                                                    LeafTypePairs types);
// Leaf types are display types computed afresh.
std::vector<ExprId> value_alternatives_display(const AnalysisData& data, ExprId expr);
std::vector<ExprId> value_alternatives_display_each(const AnalysisData& data, std::span<const ExprId> exprs);
std::vector<ExprId> value_alternatives_harvest(const AnalysisData& data, ExprId expr);
// Leaf types are display types continuing the caller's display state.
std::vector<ExprId> value_alternatives_members(const AnalysisData& data, ExprId expr, const DisplayState& state);
std::vector<ExprId> value_alternatives_members_each(const AnalysisData& data, std::span<const ExprId> exprs,
                                                    const DisplayState& state);

}  // namespace orvane::engine::analysis
