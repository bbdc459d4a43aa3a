// Deferred equality narrowings: nothing until the queue is filled.
#include "engine/analysis/resolve/stage_steps.hpp"

namespace orvane::engine::analysis::resolve {

void apply_pending_equality_narrowings(AnalysisContext&, std::vector<VersionKey>&) {}

}  // namespace orvane::engine::analysis::resolve
