// Key and element types of appended tables: nothing until the field rules are built.
#include "engine/analysis/resolve/stage_steps.hpp"

namespace orvane::engine::analysis::resolve {

bool update_table_element_types(AnalysisContext&) { return false; }

}  // namespace orvane::engine::analysis::resolve
