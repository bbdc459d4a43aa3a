// The fixpoint driver of one file.
#include "engine/analysis/resolve/stages.hpp"

namespace orvane::engine::analysis::resolve {

void resolve_types(AnalysisContext& ctx) {
  WorkLists lists = set_up_resolution(ctx);
  for (std::uint32_t iteration = 1; iteration <= MAX_ITERATIONS; ++iteration) {
    run_inner_phase(ctx, lists);
    if (finish_iteration(ctx, lists) == IterationOutcome::Converged) break;
  }
  run_closing_phase(ctx, lists);
}

}  // namespace orvane::engine::analysis::resolve
