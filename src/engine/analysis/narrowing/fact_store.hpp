// The fact store: flag facts of names and field paths per scope, narrowing versions,
// assignment bookkeeping, truthiness aliases and correlated multi-value returns.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/narrowing/narrowing_types.hpp"
#include "engine/analysis/resolution_predicates.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing {

// ---- narrowing versions (nothing for a shared symbol); each answers the new version
std::optional<std::uint64_t> push_truthy_version(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);
std::optional<std::uint64_t> push_narrowed_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                   ScopeIndex scope, bool by_scope_chain);
std::optional<std::uint64_t> push_excluded_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                   ScopeIndex scope, bool by_scope_chain);
std::optional<std::uint64_t> push_typed_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                ScopeIndex scope);

// ---- flag facts and assignments
bool has_flow_fact(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope);
// `names` root first; false when fewer than two names or the root does not resolve.
bool fact_path_non_nil_plain(AnalysisContext& ctx, std::span<const std::string> names, ScopeIndex scope);
bool fact_path_truthy_plain(AnalysisContext& ctx, std::span<const std::string> names, ScopeIndex scope);
void apply_correlated_fields(AnalysisContext& ctx, SymbolIndex base, std::string_view root_name,
                             std::span<const std::string> path, ScopeIndex scope, bool truthy);
void record_target_assignment(AnalysisContext& ctx, const FactTarget& target, ScopeIndex scope, ExprId value);
void invalidate_field_paths(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);
void fact_equal_expressions(AnalysisContext& ctx, const syntax::AstExpr& left, const syntax::AstExpr& right,
                            ScopeIndex lookup_scope, ScopeIndex branch_scope);
std::optional<SymbolIndex> var_operand_symbol(const AnalysisData& data, const syntax::AstExpr& operand,
                                              ScopeIndex scope);

// Versions of a file symbol that count for "assigned once": those of the exit range
// being recorded (the statement being left) are left out.
std::size_t counted_versions(const AnalysisData& data, SymbolIndex symbol);

// ---- truthiness aliases of assignments
void record_assignment_aliases(AnalysisContext& ctx, SymbolIndex symbol, std::string_view name,
                               std::optional<syntax::AstExpr> value, ScopeIndex scope, bool is_local_declaration);
std::vector<SymbolIndex> dependent_symbols_of(const AnalysisContext& ctx, SymbolIndex symbol);
void propagate_alias_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope, bool truthy);
void propagate_truthy_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);
std::optional<ConditionFact> type_test_alias_of(const AnalysisContext& ctx, SymbolIndex symbol);

// ---- correlated returns
// True when the symbol belongs to a valid group whose callee kind is ReturnOverloads or Deferred.
bool propagate_correlated_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);
std::optional<CorrelatedGroup> correlated_group_of(const AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);
std::optional<ExprId> symbol_version_in_force(const AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);
CorrelationKind correlated_callee_kind(const AnalysisContext& ctx, ExprId callee);
GroupFacts group_facts_at(const AnalysisContext& ctx, const ResultMembers& members, ScopeIndex scope);
std::optional<TableIndex> table_of_expr(const AnalysisData& data, ExprId expr, std::uint32_t budget);
std::optional<FunctionIndex> function_of_expr(const AnalysisData& data, ExprId expr, std::uint32_t budget);
void narrow_table_ids_of_type(const core::ValueType& type, std::vector<TableIndex>& out);

// ---- the IR's questions about assignments and correlated symbols
std::vector<SymbolIndex> related_symbols(const AnalysisContext& ctx, SymbolIndex symbol);
void narrow_correlated_symbols(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);
void reset_symbol_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);
// The symbols and field paths assigned inside the assignment window by code that runs as
// part of `scope` (not in functions defined there), declared outside the window.
model::TargetSet collect_assignment_targets(const AnalysisContext& ctx, ScopeIndex scope);
// The fact entries `scope` itself holds about the targets.
FactEntryMap assignment_target_entries(const AnalysisData& data, ScopeIndex scope, const model::TargetSet& targets);
// Entries about the targets that differ from `before` hold from `offset` on.
void record_assignment_facts(AnalysisContext& ctx, ScopeIndex scope, const model::TargetSet& targets,
                             const FactEntryMap& before, TextSize offset);

}  // namespace orvane::engine::analysis::narrowing
