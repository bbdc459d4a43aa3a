// Least behaviour of substitution, annotation lowering with bindings, the type
// utilities, the subtype oracle and scope flavor facts, until they are built.
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

// Hands out what the box's get returns without copying it, so the caller does not own the
// annotation.
const AnnotationType* boxed_annotation(const core::AnnotationTypeBox& box) { return box.get<AnnotationType>(); }
// Variables bound in the map stay in the returned copy, and the vector passed by reference gets no
// entries.
ValueType substitute_type_vars(AnalysisContext&, const ValueType& type, const BindingMap&, std::vector<std::uint64_t>&) {
  return type;
}
ValueType substitute_type_vars_fresh(AnalysisContext&, const ValueType& type, const BindingMap&) { return type; }
// None comes back and the function list stays as passed, with no signature appended.
std::optional<ValueType> collect_call_signatures(AnalysisContext&, const ValueType&, const CallInputs&,
                                                 std::vector<FunctionIndex>&) {
  return std::nullopt;
}
std::optional<ValueType> lower_annotation_with_bindings(AnalysisContext&, const AnnotationType&,
                                                        std::span<const std::string>, const BindingMap&) {
  return std::nullopt;
}
// Appends nothing, so tables collected earlier in the same vector remain.
void collect_table_ids(const ValueType&, std::vector<TableIndex>&) {}
std::vector<TableIndex> call_table_ids_of_type(const ValueType&) { return {}; }
// The whole type comes back with false beside it, so a union that lists nil keeps it. The optional
// always holds a value.
std::optional<std::pair<ValueType, bool>> strip_nil(ValueType type) { return std::pair{std::move(type), false}; }
bool same_non_nil_type(std::optional<ValueType>&, const ValueType&) { return false; }
// Equal types meet in themselves and all others have no meet; the acceptance test is not asked.
// String with string gives string, string with number gives none.
std::optional<ValueType> meet_types(const ValueType& a, const ValueType& b, const TypeAcceptance&) {
  if (a == b) return a;
  return std::nullopt;
}
// None even for a list of equal types, unlike the pairwise form above.
std::optional<ValueType> meet_all_types(std::span<const ValueType>, const TypeAcceptance&) { return std::nullopt; }
StringLiteralMatch string_literal_match(const ValueType&, const std::optional<std::string>&) {
  return StringLiteralMatch::NotLiteral;
}
bool value_reaches_statement(const syntax::SyntaxTree&, std::uint32_t) { return false; }
bool type_mentions_keyof(const ValueType&) { return false; }
// The map is left unchanged, and flavor_set_at below answers none for every scope and offset.
void record_flavor_fact(IdMap<ScopeIndex, std::vector<FlavorGuard>>&, ScopeIndex, TextSize, core::FlavorSet) {}
std::optional<core::FlavorSet> flavor_set_at(const IdMap<ScopeIndex, std::vector<FlavorGuard>>&, const AnalysisData&,
                                             ScopeIndex, TextSize) {
  return std::nullopt;
}
// The predicate accepts equal types only. It captures nothing from the context, so it may outlive
// it.
TypeAcceptance subtype_predicate(const AnalysisContext&) {
  return [](const ValueType& a, const ValueType& b) { return a == b; };
}

}  // namespace orvane::engine::analysis::resolve_call
