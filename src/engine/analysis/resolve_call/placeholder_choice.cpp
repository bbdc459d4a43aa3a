// Least behaviour of overload choice, stored values, narrowed arguments and argument checks.
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

// The result is a value-initialised OverloadChoice for every input, so what it says rests on the
// default values of that type's members.
OverloadChoice choose_overload(AnalysisContext&, std::span<const core::ResolvedOverload>, std::span<const ExprId>,
                               std::uint64_t, FunctionIndex, std::uint64_t) {
  return {};
}
// An empty list means no stored expressions, for this lookup and for the one by table below.
std::vector<ExprId> stored_value_arguments(AnalysisContext&, ExprId, std::uint64_t) { return {}; }
std::vector<ExprId> table_stored_values(AnalysisContext&, TableIndex) { return {}; }
std::optional<std::string> array_element_type_variable(const AnalysisContext&, FunctionIndex, const ValueType&) {
  return std::nullopt;
}
// No symbol counts as self, whatever its name.
bool symbol_is_self(const AnalysisContext&, SymbolIndex) { return false; }
std::optional<std::uint64_t> narrowed_argument_index(const AnalysisContext&, FunctionIndex, bool) {
  return std::nullopt;
}
// NoEntry is the answer for every expression, and the context is not changed by asking.
ForcedExprType forced_expr_type(AnalysisContext&, ExprId) { return ForcedExprType::NoEntry; }
std::optional<VersionKey> candidate_param_ref(const AnalysisContext&, ExprId, const IdSet<SymbolIndex>&) {
  return std::nullopt;
}
void record_argument_checks(AnalysisContext&, const ArgumentCheckInputs&) {}

}  // namespace orvane::engine::analysis::resolve_call
