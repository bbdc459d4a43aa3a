// After the walk: captured-local merges and queued links to store tables.
#include "engine/analysis/ir/after_walk.hpp"

namespace orvane::engine::analysis::ir {

// Nothing is merged or linked yet.
void after_walk(AnalysisContext&) {}

}  // namespace orvane::engine::analysis::ir
