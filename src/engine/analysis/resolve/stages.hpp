// The stages of resolve_types: the set-up, the inner worklist phase, the rest of
// an iteration and the phase after the iterations, with the work lists they share.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

inline constexpr std::uint32_t MAX_ITERATIONS = 50;

struct WorkLists {
  // Versions with a source expression and no type.
  std::vector<VersionKey> pending_versions;
  // Calls that no version takes as its source.
  std::vector<ExprId> pending_calls;
  // Field value expressions that no version takes.
  std::vector<ExprId> pending_field_values;
  // Per iteration: calls whose callee is typed `Any`, set aside.
  std::vector<ExprId> any_callee_calls;
  // The number of functions when the set-up ran.
  std::uint64_t initial_function_count = 0;
};

enum class IterationOutcome : std::uint8_t { NextIteration, Converged };

// The whole fixpoint of one file; a limit only leaves its message in incomplete_reason.
void resolve_types(AnalysisContext& ctx);

// Before the first iteration: the memo sized, cross-file facts seeded, the work lists built.
WorkLists set_up_resolution(AnalysisContext& ctx);
// Repeats its passes over the work lists while they move.
void run_inner_phase(AnalysisContext& ctx, WorkLists& lists);
// The whole-file steps of an iteration whose inner phase settled, and the convergence test.
IterationOutcome finish_iteration(AnalysisContext& ctx, WorkLists& lists);
// After the iterations, however they ended.
void run_closing_phase(AnalysisContext& ctx, WorkLists& lists);

}  // namespace orvane::engine::analysis::resolve
