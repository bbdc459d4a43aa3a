// The ranges one scope covers: handlers ask for the narrowest range of their own
// scope that holds an offset (an assert's call, an if statement's start).
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/names.hpp"

namespace orvane::engine::analysis::ir {

// The narrowest ScopeRange of `scope` with start <= offset < end; `tie` picks between
// equally narrow ones. Served from a per-scope index that first takes in the ranges
// appended since the last question, so it stays right while the list grows.
std::optional<ScopeRange> narrowest_range_of_scope(AnalysisContext& ctx, ScopeIndex scope, TextSize offset,
                                                   RangeTie tie);

}  // namespace orvane::engine::analysis::ir
