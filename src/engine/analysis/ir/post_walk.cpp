// The post-walk reconciliation of the file's tables.
#include "engine/analysis/ir/post_walk.hpp"

namespace orvane::engine::analysis::ir {

// The file's tables stay as the walk left them.
void run_post_walk_passes(AnalysisContext&) {}

}  // namespace orvane::engine::analysis::ir
