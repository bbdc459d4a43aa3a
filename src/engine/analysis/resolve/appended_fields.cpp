// Appended fields and array tables: nothing until the field rules are built.
#include "engine/analysis/resolve/stage_steps.hpp"

namespace orvane::engine::analysis::resolve {

void reset_appended_shared_fields(AnalysisContext&) {}

void build_table_append_index(AnalysisContext&) {}

}  // namespace orvane::engine::analysis::resolve
