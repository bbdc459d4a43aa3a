// Least answers of the fact store, aliases and correlated returns until they are built.
#include "engine/analysis/narrowing/fact_store.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;

namespace {
// Answers the fact store, alias and correlation calls either through the default narrowing hooks
// or with an empty result. Version pushes, assignment recording, symbol resets and related-symbol
// queries are passed on with the caller's context, so any change they make is made by the hooks.
// The remaining functions neither read nor change the context and answer nullopt, false, an empty
// value or NoCorrelation. This helper fetches the hooks on each call and needs them to exist.
const ir::NarrowingHooks& defaults() { return *ir::default_narrowing_hooks(); }
}  // namespace

std::optional<std::uint64_t> push_truthy_version(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  return defaults().push_truthy_version(ctx, symbol, scope);
}
// The last flag is unnamed because the hook has no parameter for it: true and false lead to the
// same call. The type arrives by value and is moved on, so it must not be read after the call.
std::optional<std::uint64_t> push_narrowed_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                   ScopeIndex scope, bool) {
  return defaults().push_narrowed_version(ctx, symbol, std::move(type), scope);
}
// Drops its last flag in the same way as push_narrowed_version.
std::optional<std::uint64_t> push_excluded_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                   ScopeIndex scope, bool) {
  return defaults().push_excluded_version(ctx, symbol, std::move(type), scope);
}
std::optional<std::uint64_t> push_typed_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                ScopeIndex scope) {
  return defaults().push_typed_version(ctx, symbol, std::move(type), scope);
}
bool has_flow_fact(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) {
  return defaults().has_flow_fact(data, symbol, scope);
}
// The hook is called for its effect on ctx, but it returns void and leaves no answer to pass on.
// The result is therefore false even if the hook recorded a fact, and a caller must not read it as
// proof that nothing changed.
bool fact_path_non_nil_plain(AnalysisContext& ctx, std::span<const std::string> names, ScopeIndex scope) {
  defaults().fact_path_non_nil_plain(ctx, names, scope);
  return false;
}
// Calls no hook, unlike its non-nil counterpart, so false here does mean that nothing was
// recorded.
bool fact_path_truthy_plain(AnalysisContext&, std::span<const std::string>, ScopeIndex) { return false; }
void apply_correlated_fields(AnalysisContext&, SymbolIndex, std::string_view, std::span<const std::string>, ScopeIndex,
                             bool) {}
void record_target_assignment(AnalysisContext& ctx, const FactTarget& target, ScopeIndex scope, ExprId value) {
  defaults().record_target_assignment(ctx, target, scope, value);
}
void invalidate_field_paths(AnalysisContext&, SymbolIndex, ScopeIndex) {}
void fact_equal_expressions(AnalysisContext&, const AstExpr&, const AstExpr&, ScopeIndex, ScopeIndex) {}
std::optional<SymbolIndex> var_operand_symbol(const AnalysisData&, const AstExpr&, ScopeIndex) { return std::nullopt; }

// The optional value is moved into the hook; an empty one is passed on as it is, and the hook
// decides what a missing value means.
void record_assignment_aliases(AnalysisContext& ctx, SymbolIndex symbol, std::string_view name,
                               std::optional<AstExpr> value, ScopeIndex scope, bool is_local_declaration) {
  defaults().record_assignment_aliases(ctx, symbol, name, std::move(value), scope, is_local_declaration);
}
std::vector<SymbolIndex> dependent_symbols_of(const AnalysisContext&, SymbolIndex) { return {}; }
void propagate_alias_facts(AnalysisContext&, SymbolIndex, ScopeIndex, bool) {}
void propagate_truthy_facts(AnalysisContext&, SymbolIndex, ScopeIndex) {}
std::optional<ConditionFact> type_test_alias_of(const AnalysisContext&, SymbolIndex) { return std::nullopt; }

// False with ctx unchanged tells the caller that no fact was propagated.
bool propagate_correlated_facts(AnalysisContext&, SymbolIndex, ScopeIndex) { return false; }
std::optional<CorrelatedGroup> correlated_group_of(const AnalysisContext&, SymbolIndex, ScopeIndex) {
  return std::nullopt;
}
std::optional<ExprId> symbol_version_in_force(const AnalysisContext&, SymbolIndex, ScopeIndex) { return std::nullopt; }
CorrelationKind correlated_callee_kind(const AnalysisContext&, ExprId) { return CorrelationKind::NoCorrelation; }
GroupFacts group_facts_at(const AnalysisContext&, const ResultMembers&, ScopeIndex) { return {}; }
std::optional<TableIndex> table_of_expr(const AnalysisData&, ExprId, std::uint32_t) { return std::nullopt; }
std::optional<FunctionIndex> function_of_expr(const AnalysisData&, ExprId, std::uint32_t) { return std::nullopt; }
// The output list is neither cleared nor extended, so ids already in it stay there.
void narrow_table_ids_of_type(const core::ValueType&, std::vector<TableIndex>&) {}

std::vector<SymbolIndex> related_symbols(const AnalysisData& data, SymbolIndex symbol) {
  return defaults().related_symbols(data, symbol);
}
void narrow_correlated_symbols(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  defaults().narrow_correlated_symbols(ctx, symbol, scope);
}
void reset_symbol_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  defaults().reset_symbol_facts(ctx, symbol, scope);
}
model::TargetSet collect_assignment_targets(const AnalysisData& data, ScopeIndex scope) {
  return defaults().collect_assignment_targets(data, scope);
}
// Takes the target set type that collect_assignment_targets returns, so the targets have to be
// collected before this call.
void record_assignment_facts(AnalysisContext& ctx, ScopeIndex scope, const model::TargetSet& targets,
                             TextSize offset) {
  defaults().record_assignment_facts(ctx, scope, targets, offset);
}

}  // namespace orvane::engine::analysis::narrowing
