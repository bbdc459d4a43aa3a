// The set-up and inner-phase steps over fields, tables and the narrowing queues,
// which the stages call in their fixed order; each lives in the file of its step.
#pragma once

#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// ---- set-up
// Fields this file assigns on classes that other files write too.
void seed_cross_file_class_fields(AnalysisContext& ctx);
// Fields of shared classes this file only appends to lose the type the IR build gave them.
void reset_appended_shared_fields(AnalysisContext& ctx);
// Per appended table its (key, value) appends, and the tables with other keyed writes;
// gives those keyed tables.
IdSet<TableIndex> build_table_append_index(AnalysisContext& ctx);
// The plain tables handed to calls (none of the keyed ones), and the arguments that carry them.
void index_tables_passed_to_calls(AnalysisContext& ctx, const IdSet<TableIndex>& keyed_tables);

// ---- inner phase, once per pass; a step with an empty queue returns at once
// True when a table's key or value type changed.
bool update_table_element_types(AnalysisContext& ctx);
void apply_pending_return_narrowings(AnalysisContext& ctx, std::vector<VersionKey>& pending_versions);
void apply_pending_equality_narrowings(AnalysisContext& ctx, std::vector<VersionKey>& pending_versions);
// True when a queued event comparison found its event.
bool apply_pending_event_narrowings(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::resolve
