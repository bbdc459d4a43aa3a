// Merging a table's fields into a class table it stands for.
#pragma once

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

// Both file tables and different: the source's fields go into the target, and the
// source is recorded as merged into it.
void merge_table_fields_into(AnalysisContext& ctx, TableIndex target, TableIndex source);

}  // namespace orvane::engine::analysis::ir
