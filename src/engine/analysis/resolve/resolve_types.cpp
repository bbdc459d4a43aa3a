// The fixpoint driver of one file: set-up, at most MAX_ITERATIONS iterations, the
// closing phase. A limit only leaves its message in incomplete_reason.
#include <fmt/format.h>

#include <array>

#include "engine/analysis/resolve/fixpoint_driver.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolving_context.hpp"
#include "platform/log.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

constexpr std::string_view RESOLVE_TYPES_LOG_TARGET = "orvane_analysis::analysis::resolve";

std::array<std::size_t, 3> list_lengths(const WorkLists& lists) {
  return {lists.pending_versions.size(), lists.pending_calls.size(), lists.pending_field_values.size()};
}

}  // namespace

std::string non_convergence_message(std::size_t tables, std::size_t exprs) {
  return fmt::format("type resolution did not converge after {} iterations (tables={}, exprs={})", MAX_ITERATIONS,
                     tables, exprs);
}

FixpointReport run_fixpoint(AnalysisContext& ctx, const FixpointStages& stages) {
  const ResolvingFrame frame(ctx);
  FixpointReport report;
  WorkLists lists = stages.set_up(ctx);
  for (std::uint32_t iteration = 1; iteration <= MAX_ITERATIONS; ++iteration) {
    // The message of the resolution that spent the budget stands; none is written here.
    if (work_limit_reached(ctx)) break;
    report.iterations = iteration;
    const std::array<std::size_t, 3> noted = list_lengths(lists);
    lists.any_callee_calls.clear();
    stages.inner_phase(ctx, lists);
    // Calls whose callee was `Any` are tried again once per iteration, not once per pass.
    lists.pending_calls.insert(lists.pending_calls.end(), lists.any_callee_calls.begin(),
                               lists.any_callee_calls.end());
    // Moved lists start the next iteration over with the inner phase; the whole-file
    // steps and the convergence test wait for an iteration that settled.
    if (list_lengths(lists) == noted && stages.finish(ctx, lists) == IterationOutcome::Converged) break;
    if (iteration == MAX_ITERATIONS) {
      ctx.incomplete_reason = non_convergence_message(ctx.tables.size(), ctx.exprs.size());
    }
  }
  platform::log_debug(RESOLVE_TYPES_LOG_TARGET, "type resolution: {} iteration(s), {} resolve_expr calls",
                      report.iterations, ctx.resolve_state.resolve_expr_calls);
  ctx.resolve_state.final_propagation_active = true;
  stages.closing(ctx, lists);
  return report;
}

void resolve_types(AnalysisContext& ctx) { run_fixpoint(ctx, FixpointStages{}); }

}  // namespace orvane::engine::analysis::resolve
