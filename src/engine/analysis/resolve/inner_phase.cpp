// The inner worklist phase: passes over the open work of the file while they move.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/analysis/resolve/pending_versions.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "platform/log.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

constexpr std::string_view INNER_PHASE_LOG_TARGET = "orvane_analysis::analysis::resolve";

// Keeps the entries `keep` answers true for, in their order; each is asked once, first to last.
template <class T, class Keep>
void retain_in_order(std::vector<T>& list, Keep keep) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const T entry = list[i];
    if (keep(entry)) list[kept++] = entry;
  }
  list.resize(kept);
}

std::size_t open_work(const WorkLists& lists) {
  return lists.pending_versions.size() + lists.pending_calls.size() + lists.pending_field_values.size();
}

// A call stays while its callee has no type; one whose callee is `Any` waits for the
// next iteration; any other is resolved for what its resolution records.
bool keep_pending_call(AnalysisContext& ctx, ExprId id, std::vector<ExprId>& any_callee_calls) {
  const auto* call = ctx.expr(id).as<Expr::Call>();
  if (!call) return true;
  const ExprId callee = call->callee;
  const std::optional<core::ValueType> callee_type = resolve_expr(ctx, callee);
  if (!callee_type) return true;
  if (callee_type->is(core::TypeKind::Any)) {
    any_callee_calls.push_back(id);
    return false;
  }
  (void)resolve_expr(ctx, id);
  return false;
}

// One pass over the open work; true when another pass may move something.
bool run_inner_pass(AnalysisContext& ctx, WorkLists& lists) {
  const std::size_t before = open_work(lists);
  retain_in_order(lists.pending_versions,
                  [&](const VersionKey& key) { return keep_pending_version(ctx, key.first, key.second); });
  retain_in_order(lists.pending_calls,
                  [&](ExprId id) { return keep_pending_call(ctx, id, lists.any_callee_calls); });
  retain_in_order(lists.pending_field_values, [&](ExprId id) { return !resolve_expr(ctx, id).has_value(); });
  const bool table_types_changed = update_table_element_types(ctx);
  apply_pending_return_narrowings(ctx, lists.pending_versions);
  apply_pending_equality_narrowings(ctx, lists.pending_versions);
  const bool event_payloads_applied = apply_pending_event_narrowings(ctx);
  return event_payloads_applied || table_types_changed || open_work(lists) != before;
}

}  // namespace

void run_inner_phase(AnalysisContext& ctx, WorkLists& lists) {
  std::uint64_t passes = 0;
  bool again = true;
  // Only the work limit bounds the phase.
  while (again) {
    ++passes;
    ++ctx.resolve_state.inner_passes;
    again = run_inner_pass(ctx, lists) && !work_limit_reached(ctx);
  }
  platform::log_debug(INNER_PHASE_LOG_TARGET, "inner phase: {} passes", passes);
}

}  // namespace orvane::engine::analysis::resolve
