// The inner worklist phase of an iteration.
#include "engine/analysis/resolve/stages.hpp"

namespace orvane::engine::analysis::resolve {

void run_inner_phase(AnalysisContext&, WorkLists&) {}

}  // namespace orvane::engine::analysis::resolve
