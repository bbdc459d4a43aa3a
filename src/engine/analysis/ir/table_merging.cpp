// Merging tables into the class tables they stand for.
#include "engine/analysis/ir/table_merging.hpp"

namespace orvane::engine::analysis::ir {

// The tables stay apart.
void merge_table_fields_into(AnalysisContext&, TableIndex, TableIndex) {}

}  // namespace orvane::engine::analysis::ir
