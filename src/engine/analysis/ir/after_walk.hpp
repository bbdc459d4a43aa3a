// After the last frame: captured locals widened with the values assigned to them
// elsewhere, and the queued links of file tables to store tables.
#pragma once

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

void after_walk(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::ir
