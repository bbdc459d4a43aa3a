// The generic bindings that call resolution recorded for a call, as a name-to-type map.
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// None when the call has no recorded bindings.
std::optional<BindingMap> call_binding_map(const AnalysisData& data, ExprId call);

}  // namespace orvane::engine::analysis::resolve
