// Least behaviour of self type arguments, receiver bindings and string-named types.
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

// The empty list says the receiver has no type arguments; no entry is made for unknown ones.
std::vector<ValueType> collect_self_type_args(AnalysisContext&, ExprId) { return {}; }
BindingMap field_generic_bindings(AnalysisContext&, ExprId, TableIndex, std::string_view) { return {}; }
std::vector<std::pair<TableIndex, BindingMap>> class_chain_bindings(AnalysisContext&, TableIndex,
                                                                    std::span<const ValueType>) {
  return {};
}
// Type arguments already held for the call stay as they are.
void record_returned_self_type_args(AnalysisContext&, std::span<const AnnotationType>, FunctionIndex,
                                    const BindingMap&, std::optional<ExprId>, ExprId) {}
BindingMap receiver_type_arg_bindings(AnalysisContext&, FunctionIndex, ExprId) { return {}; }
// The argument's own type stands, whatever the expression holds, and is returned as a copy.
ValueType backtick_argument_type(AnalysisContext&, ExprId, const ValueType& arg_type) { return arg_type; }
// Any is returned for every text, the empty one included, so the result is always a type and never
// a sign that a name was not found.
ValueType type_from_name_list(AnalysisContext&, std::string_view) { return ValueType::any(); }
ValueType type_from_name(AnalysisContext&, std::string_view) { return ValueType::any(); }
std::optional<ValueType> class_of_string_literal_type(AnalysisContext&, const ValueType&) { return std::nullopt; }
std::optional<std::string> expr_string_literal(const AnalysisContext&, ExprId) { return std::nullopt; }

}  // namespace orvane::engine::analysis::resolve_call
