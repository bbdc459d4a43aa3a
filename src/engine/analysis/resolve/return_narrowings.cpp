// Deferred narrowings by a call's correlated returns: nothing until the queue is filled.
#include "engine/analysis/resolve/stage_steps.hpp"

namespace orvane::engine::analysis::resolve {

void apply_pending_return_narrowings(AnalysisContext&, std::vector<VersionKey>&) {}

}  // namespace orvane::engine::analysis::resolve
