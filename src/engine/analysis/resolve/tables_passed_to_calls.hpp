// The call position an argument expression was recorded under at set-up.
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/analysis_services.hpp"

namespace orvane::engine::analysis::resolve {

// The (call, argument index) the argument carries a table into; none when not recorded.
std::optional<IterationCall> stores_into_target_of(const AnalysisContext& ctx, ExprId argument);

}  // namespace orvane::engine::analysis::resolve
