// The production services and resolve hooks, open for subclassing: the
// cross-file component sits above the pipeline and installs its own subclasses
// of these.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/analysis/analysis_services.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::pipeline {

class ProductionServices : public AnalysisServices {
 public:
  std::optional<core::ValueType> resolve_expr(AnalysisContext& ctx, ExprId expr) const override;
  // The comparison resolves field values, so it needs the context being
  // resolved; a finished analysis, or a context before its resolution, compares
  // nothing loosely.
  bool types_structurally_compatible(const AnalysisData& data, const core::ValueType& a, const core::ValueType& b,
                                     std::uint32_t depth) const override;
  std::optional<std::vector<core::ValueType>> resolve_field_type_in_chain(AnalysisContext& ctx, TableIndex table,
                                                                          bool as_resolved) const override;
  void retain_types_failing_check(const AnalysisData& data, std::vector<core::ValueType>& types) const override;
  std::optional<BindingMap> call_binding_map(const AnalysisData& data, ExprId call) const override;
  // The arguments recorded at set-up as carrying a table into a call.
  std::optional<IterationCall> iteration_call_of(const AnalysisData& data, ExprId expr) const override;
  std::optional<core::ValueType> collect_call_signatures(AnalysisContext& ctx, const core::ValueType& type,
                                                         const CallInputs& call,
                                                         std::vector<FunctionIndex>& signatures) const override;
  std::vector<ExprId> stored_value_arguments(AnalysisContext& ctx, ExprId call, std::uint64_t index) const override;
  std::optional<core::ValueType> return_slot_type(const AnalysisData& data, std::span<const SymbolIndex> rets,
                                                  std::uint64_t slot) const override;
  // ---- type display's rows
  std::optional<core::ValueType> display_type_of_expr(const AnalysisData& data, ResolvedTypes resolved, ExprId expr,
                                                      VisitedSet& visited, std::uint32_t depth) const override;
  // The main rule of a field's value expressions: the defining expressions
  // alone when the value is nil (`with_fields`) or a store placeholder, else
  // the value and them.
  DisplaySources table_type_with_fields(const AnalysisData& data, ExprId expr, std::span<const ExprId> list,
                                        bool with_fields, const DisplayState&) const override;
  // The written text of the literal the symbol's version at the offset holds.
  std::optional<std::string> value_text_at_offset(const AnalysisData& data, SymbolIndex symbol,
                                                  TextSize offset) const override;

  // ---- navigation
  // The type of the name or field chain the node spells, read at the node's start (the row
  // passes no offset).
  std::optional<core::ValueType> member_owner_at(const AnalysisData& data,
                                                 const syntax::SyntaxNode& node) const override;
};

// Call resolution's and narrowing's rows; the cross-file rows are overridden by
// the deferred component, which installs its subclass.
class ProductionResolveHooks : public resolve::ResolveHooks {
 public:
  std::optional<core::ValueType> resolve_call(AnalysisContext& ctx, ExprId id, Expr::Call& call) const override;
  bool resolve_deferred_call_effects(AnalysisContext& ctx) const override;
  IdMap<SymbolIndex, ParamUseEvidence> infer_backward_param_types(AnalysisContext& ctx,
                                                                  const IdSet<SymbolIndex>& candidates) const override;
  std::optional<core::ValueType> meet_types(const core::ValueType& a, const core::ValueType& b,
                                            const resolve::TypeAcceptance& accept) const override;
  std::vector<std::uint32_t> param_use_marks(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                             const core::ValueType& merged) const override;
  std::vector<core::ValueType> fitting_compared_literals(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                                         const core::ValueType& merged) const override;
  bool version_traces_to_initial(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version) const override;
  std::optional<VersionKey> candidate_param_ref(const AnalysisContext& ctx, ExprId expr,
                                                const IdSet<SymbolIndex>& candidates) const override;
  bool value_reaches_statement(const syntax::SyntaxTree& tree, std::uint32_t node) const override;
  std::vector<ExprId> table_stored_values(AnalysisContext& ctx, TableIndex table) const override;
  core::ValueType substitute_type_vars(AnalysisContext& ctx, const core::ValueType& type,
                                       const BindingMap& bindings) const override;
  std::vector<core::ValueType> collect_self_type_args(AnalysisContext& ctx, ExprId expr) const override;
  BindingMap field_generic_bindings(AnalysisContext& ctx, ExprId receiver, TableIndex table,
                                    std::string_view name) const override;
  // The callees of resolved calls and the accesses met as callees.
  IdSet<ExprId> cross_file_eligible_calls(const AnalysisContext& ctx) const override;
  // ---- narrowing's rows
  std::optional<CorrelatedGroup> correlated_group_of(const AnalysisContext& ctx, SymbolIndex symbol,
                                                     ScopeIndex scope) const override;
  CorrelationKind correlated_callee_kind(const AnalysisContext& ctx, ExprId callee) const override;
  std::optional<ExprId> symbol_version_in_force(const AnalysisContext& ctx, SymbolIndex symbol,
                                                ScopeIndex scope) const override;
  bool receiver_secret_cleared(AnalysisContext& ctx, const core::ValueType& type, ExprId receiver,
                               TextSize position) const override;
  bool call_secret_cleared(AnalysisContext& ctx, FunctionIndex function, std::span<const ExprId> args,
                           TextSize position, bool is_method) const override;
  bool call_preconditions_satisfied(AnalysisContext& ctx, FunctionIndex function, std::span<const ExprId> args,
                                    TextSize position, bool is_method) const override;
};

}  // namespace orvane::engine::analysis::pipeline
