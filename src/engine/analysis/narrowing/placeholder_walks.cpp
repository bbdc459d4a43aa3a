// Least answers of the condition walks and fact builders until they are built.
#include "engine/analysis/narrowing/condition_walks.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;

namespace {
// Passes the main condition walks (conditions, asserts, comparisons and false conditions) to the
// default narrowing hooks and turns the single fact builders into calls without effect. A fact
// therefore reaches the context only through a hook, never through a fact_ function called
// directly. The helper fetches the hooks on each call and needs them to exist.
const ir::NarrowingHooks& defaults() { return *ir::default_narrowing_hooks(); }
}  // namespace

void record_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex lookup_scope,
                            ScopeIndex target_scope, bool polarity) {
  defaults().record_condition_facts(ctx, condition, lookup_scope, target_scope, polarity);
}
void record_assert_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  defaults().record_assert_facts(ctx, condition, scope);
}
// Records nothing for an exit, so the scope keeps the facts it had before the call.
void record_exit_facts(AnalysisContext&, const AstExpr&, ScopeIndex) {}

void fact_symbol_nil(AnalysisContext&, ScopeIndex, SymbolIndex) {}
void fact_symbol_non_nil(AnalysisContext&, ScopeIndex, SymbolIndex) {}
void fact_symbol_non_nil_after(AnalysisContext&, ScopeIndex, SymbolIndex) {}
void fact_symbol_truthy(AnalysisContext&, ScopeIndex, SymbolIndex) {}
void fact_symbol_truthy_after(AnalysisContext&, ScopeIndex, SymbolIndex) {}
void fact_symbol_falsy(AnalysisContext&, ScopeIndex, SymbolIndex) {}
void fact_symbol_excludes_type(AnalysisContext&, ScopeIndex, SymbolIndex, core::ValueType) {}
// The path and type are taken by value; what the caller passes is copied or moved in and then
// dropped.
void fact_path_excludes_type(AnalysisContext&, ScopeIndex, SymbolIndex, std::vector<std::string>, core::ValueType) {}
void fact_path_truthy(AnalysisContext&, ScopeIndex, ScopeIndex, std::span<const std::string>) {}
void fact_path_non_nil(AnalysisContext&, ScopeIndex, ScopeIndex, std::span<const std::string>) {}
void fact_path_falsy(AnalysisContext&, ScopeIndex, ScopeIndex, std::span<const std::string>) {}
void fact_target_is_class(AnalysisContext&, const FactTarget&, std::string_view, ScopeIndex) {}
void fact_symbol_type_test(AnalysisContext&, ScopeIndex, SymbolIndex, std::string_view, bool) {}
void fact_symbol_type_test_after(AnalysisContext&, ScopeIndex, SymbolIndex, std::string_view, bool) {}
void fact_path_type_test(AnalysisContext&, ScopeIndex, SymbolIndex, std::vector<std::string>, std::string_view,
                         bool) {}
void apply_type_test_alias(AnalysisContext&, SymbolIndex, ScopeIndex, bool) {}
void fact_correlated_members_non_nil(AnalysisContext&, SymbolIndex, ScopeIndex) {}
void record_implication(AnalysisContext&, const AstExpr&, const AstExpr&, ScopeIndex) {}
void apply_secret_narrowing(AnalysisContext&, const SecretNarrowing&, ScopeIndex, bool) {}

// Ignores both operands, the operator and the mode; only record_comparison_facts below reaches a
// hook for comparisons.
void comparison_facts(AnalysisContext&, const AstExpr&, const AstExpr&, syntax::Operator, WalkMode, bool, ScopeIndex,
                      ScopeIndex) {}
// Returns the whole expression as a chain of one: for `a or b or c` the list holds that full
// expression once, not three operands. The list is never empty, so a caller may read its first
// element without a check.
std::vector<AstExpr> flatten_or_chain(const AstExpr& expr) { return {expr}; }
void fact_or_chain_union(AnalysisContext&, std::span<const AstExpr>, ScopeIndex, ScopeIndex) {}

// The two scopes are passed in the order lookup, then target. They have the same type, so swapping
// them would still compile and would put the facts in the wrong scope.
void record_comparison_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex lookup_scope,
                             ScopeIndex target_scope, bool polarity) {
  defaults().record_comparison_facts(ctx, condition, lookup_scope, target_scope, polarity);
}
void record_false_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  defaults().record_false_condition_facts(ctx, condition, scope);
}

}  // namespace orvane::engine::analysis::narrowing
