// Deferred cross-file lookups after the iterations (not built yet: does nothing).
#include "engine/analysis/resolve/closing_steps.hpp"

namespace orvane::engine::analysis::resolve {

void run_cross_file_lookups(AnalysisContext&) {}

}  // namespace orvane::engine::analysis::resolve
