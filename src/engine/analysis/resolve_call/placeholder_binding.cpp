// Least behaviour of generic binding and the contextual typing of arguments.
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

// Returns false and leaves the bindings as the caller filled them, whatever the inputs are.
bool bind_call_generics(AnalysisContext&, const BindCallInputs&, CallBindings&) { return false; }
// None stands for no match, which a caller can tell apart from a match at index 0.
std::optional<std::uint64_t> find_argument_with_text(std::span<const ExprId>, const IdMap<ExprId, std::string>&,
                                                     std::string_view) {
  return std::nullopt;
}
// The chosen overload adds no names here, so the bindings after the call equal those before it.
void bind_from_chosen_overload(AnalysisContext&, FunctionIndex, const OverloadChoice&, std::span<const ExprId>,
                               CallBindings&) {}
void type_callback_arguments_from_annotations(AnalysisContext&, FunctionIndex, std::span<const ExprId>,
                                              std::uint64_t, const BindingMap&) {}
void type_callback_arguments_from_overload(AnalysisContext&, const core::ResolvedOverload&, std::uint64_t,
                                           std::span<const ExprId>, const BindingMap&,
                                           const std::optional<ValueType>&) {}
void type_expression_string_arguments(AnalysisContext&, FunctionIndex, std::span<const ExprId>,
                                      std::span<const TextRange>, std::uint64_t, CallBindings&) {}
// Plain equality decides, so two types that differ only by inheritance count as different.
bool types_equal_modulo_inheritance(AnalysisContext&, const ValueType& a, const ValueType& b) { return a == b; }
// The typer is taken by value and dropped when the call ends; nothing keeps it for later use.
void set_snippet_typer(SnippetTyper) {}

}  // namespace orvane::engine::analysis::resolve_call
