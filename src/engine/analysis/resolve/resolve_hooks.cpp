// The default answers of ResolveHooks.
#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<core::ValueType> ResolveHooks::resolve_call(AnalysisContext&, ExprId, Expr::Call&) const {
  return std::nullopt;
}

core::ValueType ResolveHooks::widen_deferred_type(const core::ValueType& type,
                                                  const core::ValueType& widening) const {
  return core::ValueType::union_pair(type, widening);
}

bool ResolveHooks::resolve_deferred_call_effects(AnalysisContext&) const { return false; }

IdMap<SymbolIndex, ParamUseEvidence> ResolveHooks::infer_backward_param_types(AnalysisContext&,
                                                                              const IdSet<SymbolIndex>&) const {
  return {};
}

std::optional<core::ValueType> ResolveHooks::meet_types(const core::ValueType& a, const core::ValueType& b,
                                                        const TypeAcceptance&) const {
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
  return type;
}

std::vector<core::ValueType> ResolveHooks::collect_self_type_args(AnalysisContext&, ExprId) const { return {}; }

void ResolveHooks::resolve_prescan_expression(AnalysisContext&, const annotations::AnnotationType&,
                                              std::span<const GenericParam>, ExprId, BindingMap&) const {}

void ResolveHooks::settle_deferred_class_fields(AnalysisContext&) const {}

void ResolveHooks::finish_deferred_globals(AnalysisContext&) const {}

BindingMap ResolveHooks::field_generic_bindings(AnalysisContext&, ExprId, TableIndex, std::string_view) const {
  return {};
}

bool ResolveHooks::receiver_secret_cleared(AnalysisContext&, const core::ValueType&, ExprId, TextSize) const {
  return false;
}

const std::shared_ptr<const ResolveHooks>& default_resolve_hooks() {
  static const std::shared_ptr<const ResolveHooks> hooks = std::make_shared<const ResolveHooks>();
  return hooks;
}

const ResolveHooks& hooks_of(const AnalysisContext& ctx) {
  return ctx.resolve_state.hooks ? *ctx.resolve_state.hooks : *default_resolve_hooks();
}

}  // namespace orvane::engine::analysis::resolve
