// Tables passed to functions that store into them: nothing until the field rules are built.
#include "engine/analysis/resolve/stage_steps.hpp"

namespace orvane::engine::analysis::resolve {

void index_tables_passed_to_calls(AnalysisContext&) {}

}  // namespace orvane::engine::analysis::resolve
