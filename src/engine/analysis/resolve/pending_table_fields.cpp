// Field writes through paths applied after the iterations (not built yet: does nothing).
#include "engine/analysis/resolve/closing_steps.hpp"

namespace orvane::engine::analysis::resolve {

void apply_pending_table_fields(AnalysisContext&) {}

}  // namespace orvane::engine::analysis::resolve
