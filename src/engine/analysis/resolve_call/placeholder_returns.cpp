// Least behaviour of the return rules and builder-method calls.
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

std::optional<ValueType> overload_return_type(AnalysisContext&, const core::ResolvedOverload*, std::uint64_t,
                                              std::span<const FunctionIndex>, std::optional<ValueType> fallback,
                                              bool, const BindingMap&) {
  return fallback;
}
ValueType union_alternative_returns(AnalysisContext&, ValueType first, std::span<const FunctionIndex>, std::uint64_t) {
  return first;
}
// Reports not_handled instead of a type, so the outcome itself says that this rule gave no answer.
ReturnOutcome generic_return_type(AnalysisContext&, FunctionIndex, std::uint64_t, const BindingMap&,
                                  std::span<const ValueType>, ExprId, bool) {
  return ReturnOutcome::not_handled();
}
// None for every table and name, without a look at the table's fields.
std::optional<ValueType> table_field_type(AnalysisContext&, TableIndex, std::string_view) { return std::nullopt; }
// The type is copied into the optional, so the result always holds a value, and type variables
// stay in it whether or not the name list mentions them.
std::optional<ValueType> strip_unbound_type_vars(const ValueType& type, std::span<const std::string>) { return type; }
// Nothing is stored for the call, so type arguments recorded for it earlier are neither replaced
// nor removed.
void record_return_type_args(AnalysisContext&, ExprId, const AnnotationType&, std::span<const GenericParam>,
                             const BindingMap&) {}
std::optional<ValueType> resolve_self_returning_call(AnalysisContext&, FunctionIndex, std::span<const ExprId>, bool,
                                                     std::optional<ExprId>, const BindingMap&, ExprId) {
  return std::nullopt;
}
// Returns the index it was given: no table is created and the builder gains no field. A caller
// therefore goes on with the same builder.
TableIndex apply_builds_field(AnalysisContext&, TableIndex builder, std::string_view, ValueType, bool) {
  return builder;
}
// As above, the same builder index comes back and the name is not attached to it.
TableIndex apply_built_name(AnalysisContext&, TableIndex builder, std::string_view, bool) { return builder; }
std::optional<ValueType> call_return_type(AnalysisContext&, const CallReturnInputs&) { return std::nullopt; }
std::optional<ValueType> inferred_return_type(const AnalysisData&, std::span<const SymbolIndex>, std::uint64_t) {
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve_call
