// Runs type resolution of one built context with call resolution's hook rows timed, and
// the counts a call-resolution figure is divided by. Header-only, like the hook table it installs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "support/timed_resolve_hooks.hpp"

namespace orvane::bench {

struct CallResolutionRun {
  double resolve_types_ms = 0;
  CallHookFigures hooks;
  // Expressions the IR build made (the IR size).
  std::size_t exprs = 0;
  // Call expressions the IR build made (a call standing for several results makes one per result).
  std::size_t call_exprs = 0;
  // Calls the resolver left a record for (a function record was called).
  std::size_t resolved_call_records = 0;
  std::uint64_t instantiated_records = 0;
  std::size_t builder_call_tables = 0;
  // Whole-memo clears and inner passes: a re-run of every call behind each clear.
  std::uint64_t memo_clears = 0;
  std::uint64_t inner_passes = 0;
  bool limit_hit = false;

  double call_share() const { return resolve_types_ms == 0 ? 0.0 : hooks.call_resolution_ms() / resolve_types_ms; }
  double resolve_call_share() const { return resolve_types_ms == 0 ? 0.0 : hooks.resolve_call_ms / resolve_types_ms; }
  double resolutions_per_call() const {
    return call_exprs == 0 ? 0.0 : static_cast<double>(hooks.resolve_call_invocations) / static_cast<double>(call_exprs);
  }
};

inline std::size_t call_expr_count(const engine::analysis::AnalysisContext& ctx) {
  std::size_t n = 0;
  for (const engine::analysis::Expr& e : ctx.exprs) n += e.as<engine::analysis::Expr::Call>() != nullptr ? 1 : 0;
  return n;
}

// `ctx` fresh from the IR build; its hook table is wrapped for the run and put back after.
inline CallResolutionRun timed_resolution(engine::analysis::AnalysisContext& ctx,
                                          TimedResolveHooks::AllocationCount allocations = nullptr) {
  CallResolutionRun run;
  run.exprs = ctx.exprs.size();
  run.call_exprs = call_expr_count(ctx);
  const auto production = ctx.resolve_state.hooks;
  const auto timed = std::make_shared<const TimedResolveHooks>(production, allocations);
  ctx.resolve_state.hooks = timed;
  const auto start = std::chrono::steady_clock::now();
  engine::analysis::resolve::resolve_types(ctx);
  run.resolve_types_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ctx.resolve_state.hooks = production;
  run.hooks = timed->figures();
  run.resolved_call_records = ctx.calls.resolved_calls.size();
  run.instantiated_records = ctx.calls.instantiated_records;
  run.builder_call_tables = ctx.calls.builder_call_tables.size();
  run.memo_clears = ctx.resolve_state.memo_clears;
  run.inner_passes = ctx.resolve_state.inner_passes;
  run.limit_hit = ctx.incomplete_reason.has_value();
  return run;
}

}  // namespace orvane::bench
