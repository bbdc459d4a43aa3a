// Call binding maps until they are built: none.
#include "engine/analysis/resolve/binding_maps.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<BindingMap> call_binding_map(const AnalysisData&, ExprId) { return std::nullopt; }

}  // namespace orvane::engine::analysis::resolve
