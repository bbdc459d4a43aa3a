// The phase after the iterations.
#include "engine/analysis/resolve/stages.hpp"

namespace orvane::engine::analysis::resolve {

void run_closing_phase(AnalysisContext&, WorkLists&) {}

}  // namespace orvane::engine::analysis::resolve
