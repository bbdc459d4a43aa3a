// Least answers of the call recognisers, caches and lowering facts until they are built.
#include "engine/analysis/narrowing/call_facts.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {
// Every forwarding function below goes through this reference. The pointer is dereferenced without
// a null check, so default_narrowing_hooks() has to return a live object that lasts at least as
// long as the call made on it.
const ir::NarrowingHooks& defaults() { return *ir::default_narrowing_hooks(); }
}  // namespace

// The parameters are unnamed because the answer depends on none of them: the set is empty for
// every expression and every value of the last number.
std::vector<TableIndex> expr_table_set(const AnalysisData&, ExprId, std::uint32_t) { return {}; }
// An empty optional means no target was found. This function and the two after it give that answer
// without looking at the call, the table or the scope, so they cannot fail on malformed input.
std::optional<FunctionIndex> call_target_function(const AnalysisData&, const SyntaxNode&, ScopeIndex) {
  return std::nullopt;
}
std::optional<FunctionIndex> walk_field_functions(const AnalysisData&, TableIndex, std::span<const std::string>) {
  return std::nullopt;
}
std::optional<FunctionIndex> narrowing_call_target(const AnalysisData&, const SyntaxNode&, ScopeIndex) {
  return std::nullopt;
}
// Two different inputs end in the same empty answer: no byte from the hooks, and a byte of 0. A
// returned set is therefore always built from a nonzero byte; for example 3 becomes FlavorSet(3),
// while 0 becomes nullopt and not an empty set.
std::optional<core::FlavorSet> callee_flavor_guard(const AnalysisData& data, const SyntaxNode& call,
                                                   ScopeIndex scope) {
  std::optional<std::uint8_t> byte = defaults().callee_flavor_guard(data, call, scope);
  // The presence test has to stay on the left, since the short circuit is what keeps `*byte` from
  // reading an empty optional.
  if (!byte || *byte == 0) return std::nullopt;
  return core::FlavorSet(*byte);
}
std::optional<core::FlavorSet> path_flavor_flag(const AnalysisData&, const SyntaxNode&, ScopeIndex) {
  return std::nullopt;
}
std::optional<ClassTest> class_test_of_call(const AnalysisData&, const SyntaxNode&, ScopeIndex) {
  return std::nullopt;
}
// No split means neither a true-side nor a false-side type is offered, which differs from a
// TypeSplit whose two types happen to be equal. The path variants below answer the same way.
std::optional<TypeSplit> type_split_of_name(const AnalysisData&, const SyntaxNode&, ScopeIndex) {
  return std::nullopt;
}
std::optional<TypeSplit> type_split_of_path(const AnalysisData&, const SyntaxNode&, ScopeIndex) {
  return std::nullopt;
}
std::optional<TypeSplit> field_path_split(const AnalysisData&, std::span<const std::string>, std::size_t, ScopeIndex) {
  return std::nullopt;
}

// This pairs with store_condition_facts below: the lookup misses every time and the store keeps
// nothing, so a stored context is never handed back and no stale one can appear.
std::optional<SecretContext> cached_condition_facts(AnalysisContext&, const SyntaxNode&, ScopeIndex, bool) {
  return std::nullopt;
}
void store_condition_facts(AnalysisContext&, const SyntaxNode&, ScopeIndex, bool, const SecretContext&) {}
// The first half says no facts are cached; the second lists the operands still to be worked
// through. The condition comes back whole and unsplit: for `a and b` the list has one entry, `a
// and b`, and not two. The cache argument is neither read nor changed.
std::pair<std::optional<std::vector<PathFact>>, std::vector<AstExpr>> cached_chain_facts(
    AnalysisContext&, ConditionFactsCache<std::vector<PathFact>>&, const AstExpr& condition, syntax::Operator,
    ScopeIndex, bool) {
  return {std::nullopt, {condition}};
}
// Works as cached_chain_facts does, with ChainFacts as the cached value. The list is never empty,
// so a miss still leaves the full condition to evaluate.
std::pair<std::optional<ChainFacts>, std::vector<AstExpr>> cached_guard_chain_facts(AnalysisContext&,
                                                                                    ConditionFactsCache<ChainFacts>&,
                                                                                    const AstExpr& condition,
                                                                                    syntax::Operator, ScopeIndex,
                                                                                    bool) {
  return {std::nullopt, {condition}};
}
// Leaves the cache as it was, which agrees with cached_guard_chain_facts reporting a miss on every
// call.
void store_guard_chain_facts(ConditionFactsCache<ChainFacts>&, const SyntaxNode&, ScopeIndex, bool,
                             const ChainFacts&) {}
// Keeps the list free of duplicates in first-seen order by comparing against each entry before
// appending. With [A, B], pushing B changes nothing and pushing C gives [A, B, C]. The scan is
// linear in the list's length, and duplicates already present are not removed.
void push_path_fact_unique(std::vector<PathFact>& list, PathFact fact) {
  for (const PathFact& f : list)
    if (f == fact) return;
  // Reached only when no entry compared equal. `fact` is the function's own parameter, so moving
  // from it is fine once the comparisons are over.
  list.push_back(std::move(fact));
}
// The same rule for condition facts. Equality is ConditionFact's own operator==, so two facts
// about one symbol both stay if that operator tells them apart.
void push_type_fact_unique(std::vector<ConditionFact>& list, ConditionFact fact) {
  for (const ConditionFact& f : list)
    if (f == fact) return;
  list.push_back(std::move(fact));
}

// The single-fact questions for symbols, here and in false_side_fact, are answered by the hooks,
// while their path counterparts below answer nullopt themselves. An empty path answer thus says
// nothing about the symbol answer for the same expression.
std::optional<ConditionFact> true_side_fact(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  return defaults().true_side_fact(ctx, expr, scope);
}
std::optional<ConditionFact> false_side_fact(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  return defaults().false_side_fact(ctx, expr, scope);
}
std::optional<PathFact> true_side_path_fact(AnalysisContext&, const AstExpr&, ScopeIndex) { return std::nullopt; }
std::optional<PathFact> false_side_path_fact(AnalysisContext&, const AstExpr&, ScopeIndex) { return std::nullopt; }
std::optional<ConditionFact> condition_true_fact(AnalysisContext&, const AstExpr&, ScopeIndex) {
  return std::nullopt;
}
// The output list is left untouched, not cleared, so facts a caller gathered earlier survive the
// call. The other collect functions here behave alike.
void collect_or_chain_facts(AnalysisContext&, const AstExpr&, ScopeIndex, std::vector<ConditionFact>&) {}
std::vector<ConditionFact> or_chain_facts(AnalysisContext&, const AstExpr&, ScopeIndex) { return {}; }
void collect_and_chain_facts(AnalysisContext&, const AstExpr&, ScopeIndex, std::vector<ConditionFact>&) {}
std::vector<PathFact> or_chain_path_facts(AnalysisContext&, const AstExpr&, ScopeIndex) { return {}; }
void collect_and_chain_path_facts(AnalysisContext&, const AstExpr&, ScopeIndex, std::vector<PathFact>&) {}

// Lookup, compute and store all forward to the hooks, so any caching between them is the hooks'
// business and no state is held here. An empty optional differs from an engaged but empty list,
// and both pass through unchanged.
std::optional<std::vector<ConditionFact>> condition_facts_lookup(AnalysisContext& ctx, const AstExpr& condition,
                                                                 ScopeIndex scope) {
  return defaults().condition_facts_lookup(ctx, condition, scope);
}
std::vector<ConditionFact> compute_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  return defaults().compute_condition_facts(ctx, condition, scope);
}
void condition_facts_store(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope,
                           const std::vector<ConditionFact>& facts) {
  defaults().condition_facts_store(ctx, condition, scope, facts);
}
std::vector<ConditionFact> falsy_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  return defaults().falsy_condition_facts(ctx, condition, scope);
}
std::vector<PathFact> truthy_path_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  return defaults().truthy_path_facts(ctx, condition, scope);
}
std::vector<PathFact> falsy_path_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  return defaults().falsy_path_facts(ctx, condition, scope);
}

}  // namespace orvane::engine::analysis::narrowing
