// Whether a call still calls the function its field lookups were recorded against.
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

bool call_keeps_recorded_function(const AnalysisContext& ctx, ExprId call, FunctionIndex function) {
  const auto deps = ctx.resolve_state.field_lookup_deps.find(call);
  return deps != ctx.resolve_state.field_lookup_deps.end() && deps->second.function == function;
}

}  // namespace orvane::engine::analysis::resolve_call
