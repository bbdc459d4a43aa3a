// The phase after the iterations: one run of the closing steps, however the iterations ended.
#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stages.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

// Read before the field steps take their lists: untyped versions are retried only then.
bool has_pending_field_work(const AnalysisContext& ctx) {
  return !ctx.ir_state.pending_root_fields.empty() || !ctx.ir_state.pending_path_fields.empty();
}

bool store_has_class_field_writers(const AnalysisContext& ctx) {
  return ctx.shared && !ctx.shared->class_writer_files.empty();
}

bool store_has_cross_file_writers(const AnalysisContext& ctx) {
  if (!ctx.shared) return false;
  const PreResolvedGlobals& store = *ctx.shared;
  return !store.class_writer_files.empty() || !store.deferred_global_writers.empty() ||
         !store.deferred_global_keys.empty() || !store.deferred_value_exprs.empty() ||
         !store.class_field_writer_exprs.empty();
}

}  // namespace

void run_closing_phase(AnalysisContext& ctx, WorkLists&) {
  const ResolveHooks& hooks = hooks_of(ctx);

  ctx.resolve_state.final_propagation_active = true;
  propagate_final_versions(ctx);
  consolidate_return_only_overloads(ctx);

  const bool pending_field_work = has_pending_field_work(ctx);
  apply_pending_field_defs(ctx);
  apply_pending_table_fields(ctx);
  split_shared_tables_by_origin(ctx);
  apply_mixin_fields(ctx);
  // Other files' view of this file's class fields; never from inside another file's analysis.
  if (store_has_class_field_writers(ctx) && !hooks.deferred_context_active() && ctx.current_path) {
    merge_own_class_field_writes(ctx);
  }
  if (pending_field_work) retype_untyped_versions(ctx);
  re_resolve_postponed_calls(ctx);
  if (store_has_cross_file_writers(ctx)) run_cross_file_lookups(ctx);

  hooks.settle_deferred_class_fields(ctx);
  settle_enum_value_kinds(ctx);
  hooks.finish_deferred_globals(ctx);
  // Call resolution binds pending generics with what is known from here on.
  ctx.call_state.deferred_globals_finished = true;
  ctx.resolve.resolution_finished = true;
}

}  // namespace orvane::engine::analysis::resolve
