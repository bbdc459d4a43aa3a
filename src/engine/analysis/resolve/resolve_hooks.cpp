// The default answers of ResolveHooks.
#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::resolve {

// Gives the virtual methods of ResolveHooks bodies that neither read nor change the context, so a
// derived table can override some and inherit the rest. Callers get a table through hooks_of,
// which falls back to one shared instance when the context has none. Most answers are empty, none
// or false; a few hand back or combine their type arguments, so a caller can use the result in
// place of its input. The class has no fields, which lets the one instance serve many contexts.
std::optional<core::ValueType> ResolveHooks::resolve_call(AnalysisContext&, ExprId, Expr::Call&) const {
  return std::nullopt;
}

core::ValueType ResolveHooks::widen_deferred_type(const core::ValueType& type,
                                                  const core::ValueType& widening) const {
  return core::ValueType::union_pair(type, widening);
}

bool ResolveHooks::resolve_deferred_call_effects(AnalysisContext&) const { return false; }

// The empty map lacks an entry even for the candidates passed in, so a missing key has to be read
// as no evidence.
IdMap<SymbolIndex, ParamUseEvidence> ResolveHooks::infer_backward_param_types(AnalysisContext&,
                                                                              const IdSet<SymbolIndex>&) const {
  return {};
}

std::optional<core::ValueType> ResolveHooks::meet_types(const core::ValueType& a, const core::ValueType& b,
                                                        const TypeAcceptance&) const {
  // Only equality counts here and the acceptance callback is never called. Two equal number types
  // meet as number, while number and a union of number and nil give none, even if the callback
  // would accept the pair.
  if (a == b) return a;
  return std::nullopt;
}

std::vector<std::uint32_t> ResolveHooks::param_use_marks(const AnalysisContext&, const ParamUseEvidence&,
                                                         const core::ValueType&) const {
  return {};
}

std::vector<core::ValueType> ResolveHooks::fitting_compared_literals(const AnalysisContext&, const ParamUseEvidence&,
                                                                     const core::ValueType&) const {
  return {};
}

bool ResolveHooks::version_traces_to_initial(const AnalysisContext&, SymbolIndex, std::uint64_t) const {
  return false;
}

std::optional<VersionKey> ResolveHooks::candidate_param_ref(const AnalysisContext&, ExprId,
                                                            const IdSet<SymbolIndex>&) const {
  return std::nullopt;
}

bool ResolveHooks::value_reaches_statement(const syntax::SyntaxTree&, std::uint32_t) const { return false; }

void ResolveHooks::deferred_global_symbol_type(AnalysisContext&, std::uint64_t) const {}

bool ResolveHooks::deferred_context_active() const { return false; }

IdMap<FunctionIndex, FunctionIndex> ResolveHooks::file_index_ids_for_path(const AnalysisContext&) const { return {}; }

void ResolveHooks::seed_deferred_global_type(AnalysisContext&, SymbolIndex) const {}

std::optional<core::ValueType> ResolveHooks::deferred_type_for_call_site(AnalysisContext&, ExprId) const {
  return std::nullopt;
}

std::vector<ExprId> ResolveHooks::table_stored_values(AnalysisContext&, TableIndex) const { return {}; }

core::ValueType ResolveHooks::substitute_type_vars(AnalysisContext&, const core::ValueType& type,
                                                   const BindingMap&) const {
  // The type must come back whole, not empty: forward_overloads in return forwarding writes the
  // result over each overload return, so any other default would erase those types.
  return type;
}

std::vector<core::ValueType> ResolveHooks::collect_self_type_args(AnalysisContext&, ExprId) const { return {}; }

// Bindings the caller has already collected stay as they are.
void ResolveHooks::resolve_prescan_expression(AnalysisContext&, const annotations::AnnotationType&,
                                              std::span<const GenericParam>, ExprId, BindingMap&) const {}

void ResolveHooks::settle_deferred_class_fields(AnalysisContext&) const {}

void ResolveHooks::finish_deferred_globals(AnalysisContext&) const {}

// False from this and the next three lookups means nothing was applied, so the caller can keep
// what it read. True would ask for another read of the same field, with the same result.
bool ResolveHooks::deferred_field_owner_lookup(AnalysisContext&, TableIndex, std::string_view) const { return false; }

bool ResolveHooks::deferred_field_write_lookup(AnalysisContext&, TableIndex, std::string_view) const { return false; }

bool ResolveHooks::deferred_class_field_lookup(AnalysisContext&, TableIndex, std::string_view) const { return false; }

bool ResolveHooks::deferred_method_owner_check(AnalysisContext&, TableIndex, std::string_view) const { return false; }

std::optional<std::vector<core::ValueType>> ResolveHooks::resolve_deferred_call(const AnalysisContext&,
                                                                              std::string_view,
                                                                              std::string_view) const {
  // None differs from an engaged but empty vector, which would be an answer holding no types.
  return std::nullopt;
}

std::optional<TableIndex> ResolveHooks::find_symbol_with_field_name(const AnalysisContext&, TableIndex,
                                                                    std::string_view) const {
  return std::nullopt;
}

std::optional<core::ValueType> ResolveHooks::resolve_deferred_by_name(const AnalysisContext&, std::string_view,
                                                                      std::string_view) const {
  return std::nullopt;
}

std::optional<std::string> ResolveHooks::unique_lua_writer(const PreResolvedGlobals&, std::string_view) const {
  return std::nullopt;
}

std::vector<HarvestFieldWrite> ResolveHooks::harvest_field_writes(AnalysisContext&) const { return {}; }

std::optional<core::ValueType> ResolveHooks::harvest_written_type(const AnalysisContext&, const core::ValueType&) const {
  // An overriding table also answers none for nil, so none does not tell a caller which table is
  // installed.
  return std::nullopt;
}

core::ValueType ResolveHooks::harvest_class_fields(AnalysisContext&, const FieldWriteAccumulation&,
                                             const core::ValueType& base) const {
  // The accumulated writes are left out: with base number and a recorded string write, the result
  // is still number.
  return base;
}

bool ResolveHooks::shared_field_open_for_files(const AnalysisContext&, const FieldInfo&, std::string_view,
                                               std::string_view) const {
  return false;
}

IdSet<ExprId> ResolveHooks::cross_file_eligible_calls(const AnalysisContext&) const { return {}; }

std::optional<CorrelatedGroup> ResolveHooks::correlated_group_of(const AnalysisContext&, SymbolIndex,
                                                                 ScopeIndex) const {
  return std::nullopt;
}

CorrelationKind ResolveHooks::correlated_callee_kind(const AnalysisContext&, ExprId) const {
  return CorrelationKind::NoCorrelation;
}

std::optional<ExprId> ResolveHooks::symbol_version_in_force(const AnalysisContext&, SymbolIndex, ScopeIndex) const {
  return std::nullopt;
}

BindingMap ResolveHooks::field_generic_bindings(AnalysisContext&, ExprId, TableIndex, std::string_view) const {
  return {};
}

bool ResolveHooks::receiver_secret_cleared(AnalysisContext&, const core::ValueType&, ExprId, TextSize) const {
  // False keeps the restrictions in place, so without an installed table no guard lifts them.
  return false;
}

bool ResolveHooks::call_secret_cleared(AnalysisContext&, FunctionIndex, std::span<const ExprId>, TextSize,
                                       bool) const {
  // This is false even for a function whose secret predicates are unrestricted, because the
  // function is not looked at.
  return false;
}

bool ResolveHooks::call_preconditions_satisfied(AnalysisContext&, FunctionIndex, std::span<const ExprId>, TextSize,
                                                bool) const {
  // A function without preconditions also gets false here, although no condition would be left
  // unmet.
  return false;
}

const std::shared_ptr<const ResolveHooks>& default_resolve_hooks() {
  // Built on the first call, once even when threads race, and kept until program exit. A caller
  // may copy the pointer to share ownership; the pointee is const.
  static const std::shared_ptr<const ResolveHooks> hooks = std::make_shared<const ResolveHooks>();
  return hooks;
}

const ResolveHooks& hooks_of(const AnalysisContext& ctx) {
  // Both branches are lvalues, so no table is copied. The reference does not share ownership: an
  // installed table must stay alive while a caller such as forward_overloads holds it.
  return ctx.resolve_state.hooks ? *ctx.resolve_state.hooks : *default_resolve_hooks();
}

DeferredFieldType ResolveHooks::resolve_deferred_field_type(AnalysisContext&, std::string_view,
                                                            std::string_view) const {
  // Value-initialised, so applicable is false and type is empty. That differs from applicable
  // without a type, where the lookup did apply but found none.
  return {};
}

std::optional<core::ValueType> ResolveHooks::resolve_deferred_field_fallback(AnalysisContext&, std::string_view,
                                                                             std::string_view) const {
  return std::nullopt;
}

std::optional<TableIndex> ResolveHooks::deferred_field_map_table(AnalysisContext&, std::string_view,
                                                                 std::string_view) const {
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve
