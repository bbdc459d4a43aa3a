// The default services: no type, empty, false; open tables dropped; annotation lowering
// answers through its own operations.
#include "engine/analysis/analysis_services.hpp"

#include <algorithm>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/table_operations.hpp"

namespace orvane::engine::analysis {

using core::ValueType;

// Supplies the base-class answers that a provider overrides method by method, inheriting the rest.
// Three methods forward to the free functions of annotation lowering and one filters a list in
// place; the others ignore their arguments and return nothing, so callers have to read an empty
// answer as "not known" and not as a failure. The class holds no state and its queries are const,
// which lets the single instance made at the end serve each AnalysisData that starts out with it.
std::optional<ValueType> AnalysisServices::resolve_expr(AnalysisContext&, ExprId) const { return std::nullopt; }
bool AnalysisServices::types_structurally_compatible(const AnalysisData&, const ValueType&, const ValueType&,
                                                     std::uint32_t) const {
  return false;
}
std::optional<std::vector<ValueType>> AnalysisServices::resolve_field_type_in_chain(AnalysisContext&, TableIndex,
                                                                                    bool) const {
  return std::nullopt;
}
// The name reads backwards from the effect: what stays is what fails the open-table test. A list
// of number, an open table and string becomes number, string, and a list of open tables alone ends
// up empty, so callers must cope with an empty vector afterwards.
void AnalysisServices::retain_types_failing_check(const AnalysisData& data, std::vector<ValueType>& types) const {
  std::erase_if(types, [&](const ValueType& t) { return type_is_open_table(data, t); });
}
std::optional<BindingMap> AnalysisServices::call_binding_map(const AnalysisData&, ExprId) const {
  return std::nullopt;
}
std::optional<IterationCall> AnalysisServices::iteration_call_of(const AnalysisData&, ExprId) const {
  return std::nullopt;
}
std::optional<ValueType> AnalysisServices::collect_call_signatures(AnalysisContext&, const ValueType&,
                                                                   const CallInputs&,
                                                                   std::vector<FunctionIndex>&) const {
  // The signatures list is left as the caller passed it, so entries already in it survive.
  return std::nullopt;
}
std::vector<ExprId> AnalysisServices::stored_value_arguments(AnalysisContext&, ExprId, std::uint64_t) const {
  return {};
}
std::optional<ValueType> AnalysisServices::annotation_to_value_type(
    AnalysisContext& ctx, const annotations::AnnotationType& annotation,
    std::span<const annotations::GenericDecl> generics) const {
  // The namespace qualifier is required. Inside the member, the plain name finds this virtual
  // method first, and since the arguments match, the call would recurse without end. The alias
  // expansion below needs it for the same reason.
  return analysis::annotation_to_value_type(ctx, annotation, generics);
}
std::optional<annotations::AnnotationType> AnalysisServices::expand_parameterized_alias(
    const AnalysisContext& ctx, std::string_view name, std::span<const annotations::AnnotationType> args) const {
  return analysis::expand_parameterized_alias(ctx, name, args);
}
std::optional<ValueType> AnalysisServices::resolve_annotation_type(
    const AnalysisData& data, const annotations::AnnotationType& annotation,
    std::span<const annotations::GenericDecl> generics) const {
  // Only the class and alias views of the data are passed on, so this conversion works for a const
  // finished analysis where no builder context exists.
  return analysis::resolve_annotation_type(annotation, generics, data.classes, data.aliases);
}
bool AnalysisServices::shared_field_is_open(const AnalysisData&, const FieldInfo&, std::string_view,
                                            std::string_view) const {
  return false;
}
std::optional<ValueType> AnalysisServices::deferred_return_type(const AnalysisData&, FunctionIndex, std::uint64_t,
                                                                const ValueType&) const {
  return std::nullopt;
}
std::optional<ValueType> AnalysisServices::display_type_of_expr(const AnalysisData&, ResolvedTypes, ExprId,
                                                                VisitedSet&, std::uint32_t) const {
  return std::nullopt;
}
DisplaySources AnalysisServices::table_type_with_fields(const AnalysisData&, ExprId, std::span<const ExprId>, bool,
                                                        const DisplayState&) const {
  return {};
}
std::optional<ValueType> AnalysisServices::return_slot_type(const AnalysisData&, std::span<const SymbolIndex>,
                                                            std::uint64_t) const {
  return std::nullopt;
}
std::optional<std::string> AnalysisServices::value_text_at_offset(const AnalysisData&, SymbolIndex,
                                                                  TextSize) const {
  return std::nullopt;
}
std::optional<AccessPathRecord> AnalysisServices::access_path_of_expr(const AnalysisData&, TableIndex) const {
  return std::nullopt;
}
std::optional<ValueType> AnalysisServices::member_owner_at(const AnalysisData&, const syntax::SyntaxNode&) const {
  return std::nullopt;
}
const ValueType* AnalysisServices::symbol_in_function_list(const AnalysisData&, SymbolIndex) const {
  return nullptr;
}

// The local static is built on the first call, and C++ makes that initialisation happen once even
// with several threads. AnalysisData copies the returned pointer in its member initialiser, so
// replacing the services of one analysis leaves the others on this instance.
const std::shared_ptr<const AnalysisServices>& default_analysis_services() {
  static const std::shared_ptr<const AnalysisServices> services = std::make_shared<const AnalysisServices>();
  return services;
}

}  // namespace orvane::engine::analysis
