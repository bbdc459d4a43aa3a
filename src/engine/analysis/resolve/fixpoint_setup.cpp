// The set-up before the first iteration.
#include "engine/analysis/resolve/stages.hpp"

namespace orvane::engine::analysis::resolve {

WorkLists set_up_resolution(AnalysisContext&) { return {}; }

}  // namespace orvane::engine::analysis::resolve
