// Fields typed from mixin-building calls (not built yet: does nothing).
#include "engine/analysis/resolve/closing_steps.hpp"

namespace orvane::engine::analysis::resolve {

void apply_mixin_fields(AnalysisContext&) {}

}  // namespace orvane::engine::analysis::resolve
