// Least behaviour of backward parameter inference and version tracing.
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

// The empty map gives no candidate an entry, so a lookup by symbol finds nothing.
IdMap<SymbolIndex, ParamUseEvidence> infer_backward_param_types(AnalysisContext&, const IdSet<SymbolIndex>&) {
  return {};
}
std::vector<std::uint32_t> param_use_marks(const AnalysisContext&, const ParamUseEvidence&, const ValueType&) {
  return {};
}
std::vector<ValueType> fitting_compared_literals(const AnalysisContext&, const ParamUseEvidence&, const ValueType&) {
  return {};
}
// Answers false for every symbol and version, even version 0.
bool version_traces_to_initial(const AnalysisContext&, SymbolIndex, std::uint64_t) { return false; }
// The output vector is not cleared, so entries the caller already had in it remain.
void collect_read_versions(const AnalysisContext&, SymbolIndex, ExprId, std::vector<std::uint64_t>&) {}

}  // namespace orvane::engine::analysis::resolve_call
