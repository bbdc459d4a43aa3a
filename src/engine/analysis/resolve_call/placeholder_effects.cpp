// Least behaviour of the deferred call effects, class references and index-table adoption.
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

// Returns false with the context unchanged, so repeating the call gives the same answer.
bool resolve_deferred_call_effects(AnalysisContext&) { return false; }
std::optional<TableIndex> first_table_of_type(const ValueType&) { return std::nullopt; }
bool call_keeps_recorded_function(const AnalysisContext&, ExprId, FunctionIndex) { return false; }
std::optional<TableIndex> resolve_class_name(AnalysisContext&, std::string_view, std::optional<TableIndex>,
                                             const BindingMap&) {
  return std::nullopt;
}
std::optional<TableIndex> keyof_class(AnalysisContext&, const ValueType&, std::optional<TableIndex>,
                                      const BindingMap&) {
  return std::nullopt;
}
// The type comes back unexpanded. The last parameter is an output reference that is not written,
// so a table the caller left in it from an earlier call is still there afterwards.
ValueType expand_keyof(AnalysisContext&, ValueType type, std::optional<TableIndex>, const BindingMap&,
                       std::optional<TableIndex>&) {
  return type;
}
// The table list is empty and the flag beside it is true, so the two parts must be read
// separately.
std::pair<std::vector<TableIndex>, bool> annotation_class_tables(AnalysisContext&, const AnnotationType&,
                                                                 std::optional<TableIndex>, const BindingMap&) {
  return {{}, true};
}
// The returned function is never empty and can be called without a test. It captures nothing, so
// it does not depend on the lifetime of the context or the table list, and it answers none for
// every name.
std::function<std::optional<ValueType>(std::string_view)> union_with_named_field(AnalysisContext&,
                                                                                std::vector<TableIndex>) {
  return [](std::string_view) { return std::optional<ValueType>{}; };
}
void adopt_index_table_fields(AnalysisContext&, TableIndex) {}

}  // namespace orvane::engine::analysis::resolve_call
