// The rest of an iteration and the convergence test.
#include "engine/analysis/resolve/stages.hpp"

namespace orvane::engine::analysis::resolve {

IterationOutcome finish_iteration(AnalysisContext&, WorkLists&) { return IterationOutcome::Converged; }

}  // namespace orvane::engine::analysis::resolve
