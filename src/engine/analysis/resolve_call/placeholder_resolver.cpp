// Least behaviour of the call resolver, the secret rules and the metatable built-ins.
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

// None is the answer for every call, which is different from a call whose type is nil.
std::optional<ValueType> resolve_call(AnalysisContext&, ExprId, const Expr::Call&) { return std::nullopt; }
// The result is taken by value and handed back unchanged, so a caller has to use the returned
// value, not the one it passed in.
ValueType apply_secret_rules(AnalysisContext&, ValueType result, ExprId, std::span<const ExprId>, TextSize, bool) {
  return result;
}
// False for every function and argument list; the inner-call test below answers the same way.
bool secret_cleared_at_call(AnalysisContext&, FunctionIndex, std::span<const ExprId>, TextSize, bool) { return false; }
bool secret_cleared_by_inner_call(AnalysisContext&, TextSize, ExprId) { return false; }
// Neither metatable rule gives a type or alters the context, so the arguments keep whatever types
// and metatables were recorded for them.
std::optional<ValueType> setmetatable_rule(AnalysisContext&, std::span<const ExprId>) { return std::nullopt; }
std::optional<ValueType> getmetatable_result(AnalysisContext&, std::span<const ExprId>) { return std::nullopt; }
// The metatable lookups from here on find nothing, for tables and for types alike.
std::optional<ValueType> index_metamethod_type(AnalysisContext&, TableIndex) { return std::nullopt; }
std::optional<FunctionIndex> call_metamethod(AnalysisContext&, TableIndex) { return std::nullopt; }
std::optional<TableIndex> table_of_type(AnalysisContext&, const ValueType&) { return std::nullopt; }
std::optional<TableIndex> index_function_class(AnalysisContext&, const ValueType&) { return std::nullopt; }
// No type is built for the call expression, and nothing is recorded under its id.
std::optional<ValueType> built_class_result(AnalysisContext&, FunctionIndex, ExprId) { return std::nullopt; }
std::optional<ValueType> enum_table_result(AnalysisContext&, ExprId, std::span<const ExprId>,
                                           std::span<const TextRange>) {
  return std::nullopt;
}
std::optional<ValueType> projection_result(AnalysisContext&, FunctionIndex, FunctionIndex, ExprId, ExprId,
                                           std::span<const ExprId>, std::uint64_t, std::uint64_t,
                                           const CallBindings&) {
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve_call
