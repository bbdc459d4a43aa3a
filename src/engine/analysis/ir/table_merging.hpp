// Merging a table's fields into a class table it stands for, and linking a file
// table onto a stub table whose fields the file adds to or replaces.
#pragma once

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

// Both file tables and different: the source's fields go into the target, and the
// source is recorded as merged into it.
void merge_table_fields_into(AnalysisContext& ctx, TableIndex target, TableIndex source);

// Maps the file table `value` evaluates to onto the stub table and records its fields
// as the file's overrides, nested tables linked recursively. `overwrite`: the link made
// during the walk (existing overrides are replaced); `untyped`: untyped stub fields
// (their value the constant `any`) take the file's field. True when the depth limit
// was passed. A pair (stub table, file table) met again ends that branch, so cyclic
// tables stay linear.
bool link_local_table_to_shared(AnalysisContext& ctx, TableIndex stub, ExprId value, std::uint32_t depth,
                                bool overwrite, bool untyped);

// Queues the link for after the walk and makes it at once (overwrite set).
void queue_shared_table_link(AnalysisContext& ctx, TableIndex stub, ExprId value, bool untyped);

}  // namespace orvane::engine::analysis::ir
