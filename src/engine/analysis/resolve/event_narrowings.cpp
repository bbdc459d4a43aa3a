// Deferred event payload narrowings: nothing until the queue is filled.
#include "engine/analysis/resolve/stage_steps.hpp"

namespace orvane::engine::analysis::resolve {

bool apply_pending_event_narrowings(AnalysisContext&) { return false; }

}  // namespace orvane::engine::analysis::resolve
