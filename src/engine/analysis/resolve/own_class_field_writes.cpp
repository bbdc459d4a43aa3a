// The file's own class-field writes as other files see them (not built yet: does nothing).
#include "engine/analysis/resolve/closing_steps.hpp"

namespace orvane::engine::analysis::resolve {

void merge_own_class_field_writes(AnalysisContext&) {}

}  // namespace orvane::engine::analysis::resolve
