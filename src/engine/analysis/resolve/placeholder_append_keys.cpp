// Stand-in until the appended-field index is built.
#include "engine/analysis/resolve/field_types.hpp"

namespace orvane::engine::analysis::resolve {

bool is_table_append_key(const AnalysisContext&, TableIndex, ExprId) { return false; }

}  // namespace orvane::engine::analysis::resolve
