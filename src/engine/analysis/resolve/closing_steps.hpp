// The steps of the phase after the iterations, in the order run_closing_phase calls them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/overload.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

inline constexpr std::uint32_t FINAL_PROPAGATION_PASSES = 4;
inline constexpr std::uint32_t UNTYPED_RETYPE_PASSES = 8;

// Re-resolves the versions whose source copies, merges or views other versions, carrying
// changes forward in at most four passes; final_propagation_active is false afterwards.
void propagate_final_versions(AnalysisContext& ctx);

// The return-only overloads of every own function, consolidated.
void consolidate_return_only_overloads(AnalysisContext& ctx);
// One function's overloads: duplicates dropped, lists differing in one position merged,
// absorbable lists folded; fewer than two return-only overloads left are dropped.
void consolidate_return_only_overloads(std::vector<core::ResolvedOverload>& overloads);

// Field definitions on named tables, recorded by the IR build.
void apply_pending_field_defs(AnalysisContext& ctx);
// Field writes through paths, with the readers of changed fields re-resolved.
void apply_pending_table_fields(AnalysisContext& ctx);
// Writes to one shared table through values of different origins: a local copy per origin.
void split_shared_tables_by_origin(AnalysisContext& ctx);
// Fields assigned from mixin-building calls.
void apply_mixin_fields(AnalysisContext& ctx);
// The file's own class-field writes, merged the way other files see them.
void merge_own_class_field_writes(AnalysisContext& ctx);

// Versions with a source and no type resolved again, at most eight passes.
void retype_untyped_versions(AnalysisContext& ctx);

// Calls that call resolution put off, re-resolved once in id order.
void re_resolve_postponed_calls(AnalysisContext& ctx);

// Deferred cross-file lookups for the file's untyped field accesses, field paths and classes.
void run_cross_file_lookups(AnalysisContext& ctx);

// Enum tables whose field values are all strings become string enums, the others number enums.
void settle_enum_value_kinds(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::resolve
