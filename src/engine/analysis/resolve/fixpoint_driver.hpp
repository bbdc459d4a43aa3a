// The frame of resolve_types over its four stages: the work-limit exit, the iteration
// limit with its message, and the closing phase. The stages are passed in, so that the
// frame runs over stand-ins as well as over the real ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/analysis/resolve/stages.hpp"

namespace orvane::engine::analysis::resolve {

struct FixpointStages {
  std::function<WorkLists(AnalysisContext&)> set_up = set_up_resolution;
  std::function<void(AnalysisContext&, WorkLists&)> inner_phase = run_inner_phase;
  std::function<IterationOutcome(AnalysisContext&, WorkLists&)> finish = finish_iteration;
  std::function<void(AnalysisContext&, WorkLists&)> closing = run_closing_phase;
};

// What one run did, for the debug log and the benchmarks.
struct FixpointReport {
  // Iterations begun (the work limit may end one at its head, which is not counted).
  std::uint32_t iterations = 0;
};

// resolve_types with the given stages.
FixpointReport run_fixpoint(AnalysisContext& ctx, const FixpointStages& stages);

// The message left when the last iteration ended without converging; the counts are
// the file's own tables and expressions at that moment.
std::string non_convergence_message(std::size_t tables, std::size_t exprs);

}  // namespace orvane::engine::analysis::resolve
