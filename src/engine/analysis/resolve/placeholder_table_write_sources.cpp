// Stand-in until the set-up records reopened tables and the calls tables are handed to.
#include "engine/analysis/resolve/table_write_sources.hpp"

namespace orvane::engine::analysis::resolve {

bool is_reopened_table(const AnalysisContext&, TableIndex) { return false; }

std::vector<TableIndex> tables_stored_into_by_calls(const AnalysisContext&) { return {}; }

}  // namespace orvane::engine::analysis::resolve
