// The passes after the walk that reconcile the file's tables with the store's and
// with each other: fields other files write, global and class table links, merges
// of same-class tables, the function-scope set.
#pragma once

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

void run_post_walk_passes(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::ir
