// The production tables: type resolution answers the queries' resolution rows and
// call resolution the call rows of both tables.
#include "engine/analysis/pipeline/production_tables.hpp"

#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/field_display.hpp"
#include "engine/analysis/narrowing/production_hooks.hpp"
#include "engine/analysis/narrowing/secret_context.hpp"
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

namespace {

class ProductionServices final : public AnalysisServices {
 public:
  std::optional<core::ValueType> resolve_expr(AnalysisContext& ctx, ExprId expr) const override {
    return resolve::resolve_expr(ctx, expr);
  }
  // The comparison resolves field values, so it needs the context being resolved; a
  // finished analysis, or a context before its resolution, compares nothing loosely.
  bool types_structurally_compatible(const AnalysisData& data, const core::ValueType& a, const core::ValueType& b,
                                     std::uint32_t depth) const override {
    AnalysisContext* ctx = resolve::context_under_resolution(data);
    return ctx && resolve::types_structurally_compatible(*ctx, a, b, depth);
  }
  std::optional<std::vector<core::ValueType>> resolve_field_type_in_chain(AnalysisContext& ctx, TableIndex table,
                                                                          bool as_resolved) const override {
    return resolve::resolve_field_type_in_chain(ctx, table, as_resolved);
  }
  void retain_types_failing_check(const AnalysisData& data, std::vector<core::ValueType>& types) const override {
    resolve::retain_types_failing_check(data, types);
  }
  std::optional<BindingMap> call_binding_map(const AnalysisData& data, ExprId call) const override {
    return resolve::call_binding_map(data, call);
  }
  // The arguments recorded at set-up as carrying a table into a call.
  std::optional<IterationCall> iteration_call_of(const AnalysisData& data, ExprId expr) const override {
    const AnalysisContext* ctx = resolve::context_under_resolution(data);
    return ctx ? resolve::stores_into_target_of(*ctx, expr) : std::nullopt;
  }
  std::optional<core::ValueType> collect_call_signatures(AnalysisContext& ctx, const core::ValueType& type,
                                                         const CallInputs& call,
                                                         std::vector<FunctionIndex>& signatures) const override {
    return resolve_call::collect_call_signatures(ctx, type, call, signatures);
  }
  std::vector<ExprId> stored_value_arguments(AnalysisContext& ctx, ExprId call, std::uint64_t index) const override {
    return resolve_call::stored_value_arguments(ctx, call, index);
  }
  std::optional<core::ValueType> return_slot_type(const AnalysisData& data, std::span<const SymbolIndex> rets,
                                                  std::uint64_t slot) const override {
    return resolve_call::inferred_return_type(data, rets, slot);
  }
  // ---- type display's rows
  std::optional<core::ValueType> display_type_of_expr(const AnalysisData& data, ResolvedTypes resolved, ExprId expr,
                                                      IdSet<ExprId>& visited, std::uint32_t depth) const override {
    return queries::display_type_of_expr(data, queries::ResolvedTypeView(resolved), expr, visited, depth);
  }
  // The main rule of a field's value expressions: the defining expressions alone when the
  // value is nil (`with_fields`) or a store placeholder, else the value and them.
  DisplaySources table_type_with_fields(const AnalysisData& data, ExprId expr, std::span<const ExprId> list,
                                        bool with_fields, const DisplayState&) const override {
    FieldAssignedExprs main = field_assigned_exprs(data, expr, list, with_fields);
    const bool several = main.exprs.size() > 1;
    return {std::move(main.exprs), several};
  }
};

// Call resolution's rows; the other rows keep their defaults until their subsystems exist.
class ProductionResolveHooks final : public resolve::ResolveHooks {
 public:
  std::optional<core::ValueType> resolve_call(AnalysisContext& ctx, ExprId id, Expr::Call& call) const override {
    return resolve_call::resolve_call(ctx, id, call);
  }
  bool resolve_deferred_call_effects(AnalysisContext& ctx) const override {
    return resolve_call::resolve_deferred_call_effects(ctx);
  }
  IdMap<SymbolIndex, ParamUseEvidence> infer_backward_param_types(
      AnalysisContext& ctx, const IdSet<SymbolIndex>& candidates) const override {
    return resolve_call::infer_backward_param_types(ctx, candidates);
  }
  std::optional<core::ValueType> meet_types(const core::ValueType& a, const core::ValueType& b,
                                            const resolve::TypeAcceptance& accept) const override {
    return resolve_call::meet_types(a, b, accept);
  }
  std::vector<std::uint32_t> param_use_marks(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                             const core::ValueType& merged) const override {
    return resolve_call::param_use_marks(ctx, evidence, merged);
  }
  std::vector<core::ValueType> fitting_compared_literals(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                                         const core::ValueType& merged) const override {
    return resolve_call::fitting_compared_literals(ctx, evidence, merged);
  }
  bool version_traces_to_initial(const AnalysisContext& ctx, SymbolIndex symbol,
                                 std::uint64_t version) const override {
    return resolve_call::version_traces_to_initial(ctx, symbol, version);
  }
  std::optional<VersionKey> candidate_param_ref(const AnalysisContext& ctx, ExprId expr,
                                                const IdSet<SymbolIndex>& candidates) const override {
    return resolve_call::candidate_param_ref(ctx, expr, candidates);
  }
  bool value_reaches_statement(const syntax::SyntaxTree& tree, std::uint32_t node) const override {
    return resolve_call::value_reaches_statement(tree, node);
  }
  std::vector<ExprId> table_stored_values(AnalysisContext& ctx, TableIndex table) const override {
    return resolve_call::table_stored_values(ctx, table);
  }
  core::ValueType substitute_type_vars(AnalysisContext& ctx, const core::ValueType& type,
                                       const BindingMap& bindings) const override {
    return resolve_call::substitute_type_vars_fresh(ctx, type, bindings);
  }
  std::vector<core::ValueType> collect_self_type_args(AnalysisContext& ctx, ExprId expr) const override {
    return resolve_call::collect_self_type_args(ctx, expr);
  }
  BindingMap field_generic_bindings(AnalysisContext& ctx, ExprId receiver, TableIndex table,
                                    std::string_view name) const override {
    return resolve_call::field_generic_bindings(ctx, receiver, table, name);
  }
  // The callees of resolved calls and the accesses met as callees.
  IdSet<ExprId> cross_file_eligible_calls(const AnalysisContext& ctx) const override {
    IdSet<ExprId> ids;
    for (const auto& [call, record] : ctx.calls.resolved_calls) {
      if (const auto* c = ctx.expr(call).as<Expr::Call>()) ids.insert(c->callee);
    }
    for (const auto& entry : ctx.calls.callee_bindings) ids.insert(entry.first);
    return ids;
  }
  // ---- narrowing's rows
  std::optional<CorrelatedGroup> correlated_group_of(const AnalysisContext& ctx, SymbolIndex symbol,
                                                     ScopeIndex scope) const override {
    return narrowing::correlated_group_of(ctx, symbol, scope);
  }
  CorrelationKind correlated_callee_kind(const AnalysisContext& ctx, ExprId callee) const override {
    return narrowing::correlated_callee_kind(ctx, callee);
  }
  std::optional<ExprId> symbol_version_in_force(const AnalysisContext& ctx, SymbolIndex symbol,
                                                ScopeIndex scope) const override {
    return narrowing::symbol_version_in_force(ctx, symbol, scope);
  }
  bool receiver_secret_cleared(AnalysisContext& ctx, const core::ValueType& type, ExprId receiver,
                               TextSize position) const override {
    return narrowing::receiver_secret_cleared(ctx, type, receiver, position);
  }
  bool call_secret_cleared(AnalysisContext& ctx, FunctionIndex function, std::span<const ExprId> args,
                           TextSize position, bool is_method) const override {
    return narrowing::call_secret_cleared(ctx, function, args, position, is_method);
  }
  bool call_preconditions_satisfied(AnalysisContext& ctx, FunctionIndex function, std::span<const ExprId> args,
                                    TextSize position, bool is_method) const override {
    return narrowing::call_preconditions_satisfied(ctx, function, args, position, is_method);
  }
};

}  // namespace

const ProductionTables& production_tables() {
  static const ProductionTables tables{std::make_shared<const ProductionServices>(),
                                       narrowing::production_narrowing_hooks(),
                                       std::make_shared<const ProductionResolveHooks>()};
  return tables;
}

}  // namespace orvane::engine::analysis::pipeline
