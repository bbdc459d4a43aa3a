// The production rows: type resolution answers the queries' resolution rows,
// call resolution the call rows of both tables, narrowing its own rows.
#include "engine/analysis/pipeline/production_hooks.hpp"

#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/production_hooks.hpp"
#include "engine/analysis/narrowing/secret_context.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/field_display.hpp"
#include "engine/analysis/queries/hover_docs.hpp"
#include "engine/analysis/resolve/keyed_entry_types.hpp"
#include "engine/analysis/resolve/member_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolving_context.hpp"
#include "engine/analysis/resolve/tables_passed_to_calls.hpp"
#include "engine/analysis/resolve/type_equivalence.hpp"
#include "engine/analysis/resolve/type_tests.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/union_shaping.hpp"

namespace orvane::engine::analysis::pipeline {

std::optional<core::ValueType> ProductionServices::resolve_expr(AnalysisContext& ctx, ExprId expr) const {
  return resolve::resolve_expr(ctx, expr);
}

bool ProductionServices::types_structurally_compatible(const AnalysisData& data, const core::ValueType& a,
                                                       const core::ValueType& b, std::uint32_t depth) const {
  AnalysisContext* ctx = resolve::context_under_resolution(data);
  return ctx && resolve::types_structurally_compatible(*ctx, a, b, depth);
}

std::optional<std::vector<core::ValueType>> ProductionServices::resolve_field_type_in_chain(AnalysisContext& ctx,
                                                                                            TableIndex table,
                                                                                            bool as_resolved) const {
  return resolve::resolve_field_type_in_chain(ctx, table, as_resolved);
}

void ProductionServices::retain_types_failing_check(const AnalysisData& data,
                                                    std::vector<core::ValueType>& types) const {
  resolve::retain_types_failing_check(data, types);
}

std::optional<BindingMap> ProductionServices::call_binding_map(const AnalysisData& data, ExprId call) const {
  return resolve::call_binding_map(data, call);
}

std::optional<IterationCall> ProductionServices::iteration_call_of(const AnalysisData& data, ExprId expr) const {
  const AnalysisContext* ctx = resolve::context_under_resolution(data);
  return ctx ? resolve::stores_into_target_of(*ctx, expr) : std::nullopt;
}

std::optional<core::ValueType> ProductionServices::collect_call_signatures(
    AnalysisContext& ctx, const core::ValueType& type, const CallInputs& call,
    std::vector<FunctionIndex>& signatures) const {
  return resolve_call::collect_call_signatures(ctx, type, call, signatures);
}

std::vector<ExprId> ProductionServices::stored_value_arguments(AnalysisContext& ctx, ExprId call,
                                                               std::uint64_t index) const {
  return resolve_call::stored_value_arguments(ctx, call, index);
}

std::optional<core::ValueType> ProductionServices::return_slot_type(const AnalysisData& data,
                                                                    std::span<const SymbolIndex> rets,
                                                                    std::uint64_t slot) const {
  return resolve_call::inferred_return_type(data, rets, slot);
}

std::optional<core::ValueType> ProductionServices::display_type_of_expr(const AnalysisData& data,
                                                                        ResolvedTypes resolved, ExprId expr,
                                                                        VisitedSet& visited,
                                                                        std::uint32_t depth) const {
  return queries::display_type_of_expr(data, queries::ResolvedTypeView(resolved), expr, visited, depth);
}

std::optional<std::string> ProductionServices::value_text_at_offset(const AnalysisData& data, SymbolIndex symbol,
                                                                   TextSize offset) const {
  return queries::value_text_at(data, symbol, offset);
}

std::optional<core::ValueType> ProductionServices::member_owner_at(const AnalysisData& data,
                                                                  const syntax::SyntaxNode& node) const {
  const std::optional<syntax::TextRange> range = node.text_range();
  return queries::chain_type_at(data, node, range ? range->start : 0);
}

DisplaySources ProductionServices::table_type_with_fields(const AnalysisData& data, ExprId expr,
                                                          std::span<const ExprId> list, bool with_fields,
                                                          const DisplayState&) const {
  FieldAssignedExprs main = field_assigned_exprs(data, expr, list, with_fields);
  const bool several = main.exprs.size() > 1;
  return {std::move(main.exprs), several};
}

std::optional<core::ValueType> ProductionResolveHooks::resolve_call(AnalysisContext& ctx, ExprId id,
                                                                    Expr::Call& call) const {
  return resolve_call::resolve_call(ctx, id, call);
}

bool ProductionResolveHooks::resolve_deferred_call_effects(AnalysisContext& ctx) const {
  return resolve_call::resolve_deferred_call_effects(ctx);
}

IdMap<SymbolIndex, ParamUseEvidence> ProductionResolveHooks::infer_backward_param_types(
    AnalysisContext& ctx, const IdSet<SymbolIndex>& candidates) const {
  return resolve_call::infer_backward_param_types(ctx, candidates);
}

std::optional<core::ValueType> ProductionResolveHooks::meet_types(const core::ValueType& a, const core::ValueType& b,
                                                                  const resolve::TypeAcceptance& accept) const {
  return resolve_call::meet_types(a, b, accept);
}

std::vector<std::uint32_t> ProductionResolveHooks::param_use_marks(const AnalysisContext& ctx,
                                                                   const ParamUseEvidence& evidence,
                                                                   const core::ValueType& merged) const {
  return resolve_call::param_use_marks(ctx, evidence, merged);
}

std::vector<core::ValueType> ProductionResolveHooks::fitting_compared_literals(const AnalysisContext& ctx,
                                                                               const ParamUseEvidence& evidence,
                                                                               const core::ValueType& merged) const {
  return resolve_call::fitting_compared_literals(ctx, evidence, merged);
}

bool ProductionResolveHooks::version_traces_to_initial(const AnalysisContext& ctx, SymbolIndex symbol,
                                                       std::uint64_t version) const {
  return resolve_call::version_traces_to_initial(ctx, symbol, version);
}

std::optional<VersionKey> ProductionResolveHooks::candidate_param_ref(const AnalysisContext& ctx, ExprId expr,
                                                                      const IdSet<SymbolIndex>& candidates) const {
  return resolve_call::candidate_param_ref(ctx, expr, candidates);
}

bool ProductionResolveHooks::value_reaches_statement(const syntax::SyntaxTree& tree, std::uint32_t node) const {
  return resolve_call::value_reaches_statement(tree, node);
}

std::vector<ExprId> ProductionResolveHooks::table_stored_values(AnalysisContext& ctx, TableIndex table) const {
  return resolve_call::table_stored_values(ctx, table);
}

core::ValueType ProductionResolveHooks::substitute_type_vars(AnalysisContext& ctx, const core::ValueType& type,
                                                             const BindingMap& bindings) const {
  return resolve_call::substitute_type_vars_fresh(ctx, type, bindings);
}

std::vector<core::ValueType> ProductionResolveHooks::collect_self_type_args(AnalysisContext& ctx, ExprId expr) const {
  return resolve_call::collect_self_type_args(ctx, expr);
}

BindingMap ProductionResolveHooks::field_generic_bindings(AnalysisContext& ctx, ExprId receiver, TableIndex table,
                                                          std::string_view name) const {
  return resolve_call::field_generic_bindings(ctx, receiver, table, name);
}

IdSet<ExprId> ProductionResolveHooks::cross_file_eligible_calls(const AnalysisContext& ctx) const {
  IdSet<ExprId> ids;
  for (const auto& [call, record] : ctx.calls.resolved_calls) {
    if (const auto* c = ctx.expr(call).as<Expr::Call>()) ids.insert(c->callee);
  }
  for (const auto& entry : ctx.calls.callee_bindings) ids.insert(entry.first);
  return ids;
}

std::optional<CorrelatedGroup> ProductionResolveHooks::correlated_group_of(const AnalysisContext& ctx,
                                                                           SymbolIndex symbol, ScopeIndex scope) const {
  return narrowing::correlated_group_of(ctx, symbol, scope);
}

CorrelationKind ProductionResolveHooks::correlated_callee_kind(const AnalysisContext& ctx, ExprId callee) const {
  return narrowing::correlated_callee_kind(ctx, callee);
}

std::optional<ExprId> ProductionResolveHooks::symbol_version_in_force(const AnalysisContext& ctx, SymbolIndex symbol,
                                                                      ScopeIndex scope) const {
  return narrowing::symbol_version_in_force(ctx, symbol, scope);
}

bool ProductionResolveHooks::receiver_secret_cleared(AnalysisContext& ctx, const core::ValueType& type, ExprId receiver,
                                                     TextSize position) const {
  return narrowing::receiver_secret_cleared(ctx, type, receiver, position);
}

bool ProductionResolveHooks::call_secret_cleared(AnalysisContext& ctx, FunctionIndex function,
                                                 std::span<const ExprId> args, TextSize position,
                                                 bool is_method) const {
  return narrowing::call_secret_cleared(ctx, function, args, position, is_method);
}

bool ProductionResolveHooks::call_preconditions_satisfied(AnalysisContext& ctx, FunctionIndex function,
                                                          std::span<const ExprId> args, TextSize position,
                                                          bool is_method) const {
  return narrowing::call_preconditions_satisfied(ctx, function, args, position, is_method);
}

}  // namespace orvane::engine::analysis::pipeline
