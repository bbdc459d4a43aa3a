// Shared tables split by the origin of their field writes (not built yet: does nothing).
#include "engine/analysis/resolve/closing_steps.hpp"

namespace orvane::engine::analysis::resolve {

void split_shared_tables_by_origin(AnalysisContext&) {}

}  // namespace orvane::engine::analysis::resolve
