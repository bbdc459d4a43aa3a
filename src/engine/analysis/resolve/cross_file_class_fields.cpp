// Class fields other files write too: nothing until the cross-file field rules are built.
#include "engine/analysis/resolve/stage_steps.hpp"

namespace orvane::engine::analysis::resolve {

void seed_cross_file_class_fields(AnalysisContext&) {}

}  // namespace orvane::engine::analysis::resolve
