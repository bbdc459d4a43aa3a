// Field definitions on named tables applied after the iterations (not built yet: does nothing).
#include "engine/analysis/resolve/closing_steps.hpp"

namespace orvane::engine::analysis::resolve {

void apply_pending_field_defs(AnalysisContext&) {}

}  // namespace orvane::engine::analysis::resolve
