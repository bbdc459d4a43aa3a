// Callees and tables of expressions while the IR is built, the call-fact recognisers
// (class tests, type splits), the one-slot condition caches and the condition facts
// the lowering applies to `and`/`or` operands.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/narrowing/narrowing_types.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing {

// ---- callees and recognisers
std::vector<TableIndex> expr_table_set(const AnalysisData& data, ExprId expr, std::uint32_t depth);
// This recogniser and those below take the analysis data as const, so asking them records no
// facts. An absent result means the call or path was not recognised.
std::optional<FunctionIndex> call_target_function(const AnalysisData& data, const syntax::SyntaxNode& call,
                                                  ScopeIndex scope);
// The names are a borrowed view, so the strings behind them must outlive the call.
std::optional<FunctionIndex> walk_field_functions(const AnalysisData& data, TableIndex table,
                                                  std::span<const std::string> names);
std::optional<FunctionIndex> narrowing_call_target(const AnalysisData& data, const syntax::SyntaxNode& call,
                                                   ScopeIndex scope);
// An absent result and an empty set are different answers: and_chain_flavor_set skips a test
// without a set but folds in one that is present, even if it is empty.
std::optional<core::FlavorSet> callee_flavor_guard(const AnalysisData& data, const syntax::SyntaxNode& call,
                                                   ScopeIndex scope);
std::optional<core::FlavorSet> path_flavor_flag(const AnalysisData& data, const syntax::SyntaxNode& var,
                                                ScopeIndex scope);
std::optional<ClassTest> class_test_of_call(const AnalysisData& data, const syntax::SyntaxNode& call,
                                            ScopeIndex scope);
std::optional<TypeSplit> type_split_of_name(const AnalysisData& data, const syntax::SyntaxNode& call,
                                            ScopeIndex scope);
std::optional<TypeSplit> type_split_of_path(const AnalysisData& data, const syntax::SyntaxNode& call,
                                            ScopeIndex scope);
// The path is passed as a view of names together with a separate count, so the caller needs no
// copy of the names to ask.
std::optional<TypeSplit> field_path_split(const AnalysisData& data, std::span<const std::string> names,
                                          std::size_t count, ScopeIndex scope);

// ---- the condition caches (a hit shares the stored list; null when nothing is stored)
SharedFacts<SecretContext> cached_condition_facts(AnalysisContext& ctx, const syntax::SyntaxNode& condition,
                                                  ScopeIndex scope, bool polarity);
// The handle is taken by value, and later hits share the list behind it. Changing that list after
// storing it would change what those hits see.
void store_condition_facts(AnalysisContext& ctx, const syntax::SyntaxNode& condition, ScopeIndex scope, bool polarity,
                           SharedFacts<SecretContext> facts);
// A chain taken apart up to its longest cached left part: that part's facts (null
// when nothing is cached) and the remaining operands in source order.
std::pair<SharedFacts<std::vector<PathFact>>, std::vector<syntax::AstExpr>> cached_chain_facts(
    AnalysisContext& ctx, ConditionFactsCache<SharedFacts<std::vector<PathFact>>>& cache,
    const syntax::AstExpr& condition, syntax::Operator chain_op, ScopeIndex scope, bool polarity);
// The counterpart of cached_chain_facts for guard chains, with the same contract: the returned
// operands still have to be evaluated and added, in order, to the facts of the cached part.
std::pair<SharedFacts<ChainFacts>, std::vector<syntax::AstExpr>> cached_guard_chain_facts(
    AnalysisContext& ctx, ConditionFactsCache<SharedFacts<ChainFacts>>& cache, const syntax::AstExpr& condition,
    syntax::Operator chain_op, ScopeIndex scope, bool polarity);
// Takes the facts themselves, not a shared handle, and works on the cache it is given without
// needing the context.
void store_guard_chain_facts(ConditionFactsCache<SharedFacts<ChainFacts>>& cache, const syntax::SyntaxNode& condition,
                             ScopeIndex scope, bool polarity, ChainFacts facts);
void push_path_fact_unique(std::vector<PathFact>& list, PathFact fact);
void push_type_fact_unique(std::vector<ConditionFact>& list, ConditionFact fact);

// ---- condition facts for the lowering
std::optional<ConditionFact> true_side_fact(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);
// Takes the context as mutable, like the other functions of this group, so unlike the recognisers
// above it cannot be called with const analysis data.
std::optional<ConditionFact> false_side_fact(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);
std::optional<PathFact> true_side_path_fact(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);
std::optional<PathFact> false_side_path_fact(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);
std::optional<ConditionFact> condition_true_fact(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);
// Delivers through the caller's list, which lets one list gather the facts of several expressions;
// or_chain_facts returns a list of its own.
void collect_or_chain_facts(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope,
                            std::vector<ConditionFact>& out);
std::vector<ConditionFact> or_chain_facts(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);
void collect_and_chain_facts(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope,
                             std::vector<ConditionFact>& out);
std::vector<PathFact> or_chain_path_facts(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);
// Paths are gathered separately from the facts on plain symbols, so a caller that needs both kinds
// for an `and` chain has to ask for each.
void collect_and_chain_path_facts(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope,
                                  std::vector<PathFact>& out);

// ---- the lowering's rows over the chain caches
std::optional<std::vector<ConditionFact>> condition_facts_lookup(AnalysisContext& ctx,
                                                                 const syntax::AstExpr& condition, ScopeIndex scope);
// The computing step between condition_facts_lookup and condition_facts_store. The lookup's absent
// result means nothing is stored, whereas a present but empty list is an answer: the condition
// gives no facts.
std::vector<ConditionFact> compute_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                   ScopeIndex scope);
// Must be given the same condition and scope that the facts were computed for, since a later
// lookup asks with that pair.
void condition_facts_store(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                           const std::vector<ConditionFact>& facts);
// Facts for the side where the condition fails. They must not be stored through
// condition_facts_store, whose signature has no polarity to keep the two sides apart.
std::vector<ConditionFact> falsy_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                 ScopeIndex scope);
std::vector<PathFact> truthy_path_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope);
std::vector<PathFact> falsy_path_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope);

}  // namespace orvane::engine::analysis::narrowing
