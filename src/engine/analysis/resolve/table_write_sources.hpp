// What the set-up records of tables filled by writes, as the table step reads it:
// the tables reopened by dynamic-key writes and the tables handed to storing calls.
#pragma once

#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// The table's element types are tested again for mixed contents.
bool is_reopened_table(const AnalysisContext& ctx, TableIndex table);

// The keys of the set-up's map of plain tables to the calls that store into them.
std::vector<TableIndex> tables_stored_into_by_calls(const AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::resolve
