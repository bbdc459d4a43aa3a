// The item-type post-pass.
#include "engine/analysis/item_types.hpp"

#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

void forget_mixed_item_types(AnalysisContext&, std::vector<ExprId>) {
  platform::invariant_stop("forget_mixed_item_types is not built yet");
}
void forget_mixed_item_types_of(AnalysisContext&, ExprId) {
  platform::invariant_stop("forget_mixed_item_types_of is not built yet");
}

}  // namespace orvane::engine::analysis
