// Facts after an if-chain: what the failed conditions of leading returning branches
// imply for the code after the chain, groups of correlated symbols, a path the first
// branch creates when unset, and the facts of everything the chain assigned.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/ir/if_joins.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/scope_ranges.hpp"
#include "engine/analysis/ir/syntax_queries.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// The code after the chain runs only if this condition failed, so its false side is recorded for
// the scope, and its secret facts from the end of the chain to the end of the enclosing range.
void record_failed_condition_after_if(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope,
                                      TextRange chain) {
  const NarrowingHooks& hooks = narrowing_hooks(ctx);
  hooks.record_false_condition_facts(ctx, condition, scope);
  const std::optional<ScopeRange> enclosing = narrowest_range_of_scope(ctx, scope, chain.start, RangeTie::First);
  // Without an enclosing range there is no end for the secret facts; the false-condition facts
  // above are already recorded and stay.
  if (!enclosing) return;
  SecretFactsRef facts = hooks.cached_condition_facts(ctx, condition, scope, false);
  // The walk runs only on a cache miss. Its result is stored under the same condition, scope and
  // false outcome, so the next request finds it.
  if (!facts) {
    facts = hooks.walk_secret_context(ctx, condition, scope, false);
    hooks.store_condition_facts(ctx, condition, scope, false, facts);
  }
  hooks.record_secret_range(ctx, facts, scope, chain.end, enclosing->end);
}

// Two conditions correlate when their name sets mirror each other: ({a}, {b}) and ({b}, {a}) give
// the group a, b. Branches without sets are skipped.
void record_correlated_pairs(AnalysisContext& ctx, const std::vector<std::optional<ConjunctNameSets>>& sets) {
  for (std::size_t i = 0; i < sets.size(); ++i) {
    for (std::size_t j = i + 1; j < sets.size(); ++j) {
      if (!sets[i] || !sets[j]) continue;
      if (sets[i]->first != sets[j]->second || sets[i]->second != sets[j]->first) continue;
      std::vector<SymbolIndex> group;
      for (const auto* list : {&sets[i]->first, &sets[i]->second})
        for (SymbolIndex s : *list)
          if (std::find(group.begin(), group.end(), s) == group.end()) group.push_back(s);
      // Repeated symbols are merged, so two sets of ({a}, {a}) leave one symbol, which is no
      // group.
      if (group.size() >= 2) ctx.symbol_groups.push_back(std::move(group));
    }
  }
}

void record_implications(AnalysisContext& ctx, const std::vector<std::optional<ConjunctNameSets>>& sets,
                         ScopeIndex scope) {
  for (const std::optional<ConjunctNameSets>& set : sets) {
    // An implication needs exactly one key and at least one other symbol: ({a, b}, {c}) records a
    // and b with key c, while ({a}, {b, c}) records nothing. A key that is also among the first
    // names is skipped below.
    if (!set || set->first.empty() || set->second.size() != 1) continue;
    const SymbolIndex key = set->second.front();
    if (std::find(set->first.begin(), set->first.end(), key) != set->first.end()) continue;
    SymbolGroupFact fact{set->first, key, scope};
    auto& facts = ctx.ir_state.symbol_group_facts;
    // An equal fact is stored once, however often the same condition appears.
    if (std::find(facts.begin(), facts.end(), fact) == facts.end()) facts.push_back(std::move(fact));
  }
}

// The first branch assigns exactly the path its condition tests for being unset.
void record_created_path(AnalysisContext& ctx, const SyntaxNode& first, ScopeIndex scope) {
  const std::optional<SyntaxNode> block = first.block();
  const std::optional<AstExpr> condition = first.condition_expression();
  if (!block || !condition) return;
  const NarrowingHooks& hooks = narrowing_hooks(ctx);
  const std::optional<std::vector<std::string>> path = hooks.unset_tested_path(*condition);
  // A path of a single name is left out; only a field path such as `a.b` qualifies.
  if (!path || path->size() < 2) return;
  for (const Statement& statement : block->statements()) {
    if (statement.kind() != Statement::Kind::Assign) continue;
    for (const syntax::SyntaxElement child : statement.node().children()) {
      if (!child.is_node() || child.kind() != SyntaxKind::VariableList) continue;
      for (const SyntaxNode& target : child.as_node().var_children()) {
        // The whole path must match, so after `if not a.b then a.b = {} end` the path `a.b` is
        // non-nil, but an assignment to `a.b.c` does not count. A target with an unnamed bracket
        // key is passed over.
        if (target.display_path() != *path || target.has_unnamed_bracket_key()) continue;
        hooks.fact_path_non_nil_plain(ctx, *path, scope);
        return;
      }
    }
  }
}

}  // namespace

// The order of steps matters: assignment targets and their entries are captured first, then the
// failed conditions add their facts, and the assignment facts come last, compared with the
// captured entries.
void process_after_if_record(AnalysisContext& ctx, const AfterIfRecord& record) {
  const SyntaxNode chain = record.node;
  // The branches are read in place: only the first k and the first one are needed.
  std::optional<SyntaxNode> first_branch;
  for_each_if_branch(chain, [&](const SyntaxNode& b) {
    first_branch = b;
    // Returning false ends the walk after the first branch.
    return false;
  });
  // A larger count would make the loop below run out of branches before it has collected k
  // conditions.
  if (record.returning_branches > if_branch_count(chain))
    platform::invariant_stop("more returning branches than branches");
  const std::size_t k = record.returning_branches;
  const TextRange range = node_range_in_line(chain);
  const ScopeIndex scope = record.scope;
  const NarrowingHooks& hooks = narrowing_hooks(ctx);

  // The hidden span runs from the chain's sequence mark to the current version order. It stays
  // active for all the lookups below and is switched off at the end.
  ctx.hidden_versions = HiddenVersions{true, record.sequence_mark, ctx.next_version_order, record.first_scope};
  const model::TargetSet targets = hooks.collect_assignment_targets(ctx, scope);
  const FactEntryMap before = hooks.assignment_target_entries(ctx, scope, targets);

  // The window covers only the recording of failed conditions; it is closed before the name sets
  // are built.
  ctx.ir_state.assertion_window.active = true;
  ctx.ir_state.assertion_window.end_offset = range.end;
  std::vector<std::optional<AstExpr>> conditions;
  if (k > 0) {
    conditions.reserve(k);
    for_each_if_branch(chain, [&](const SyntaxNode& b) {
      // A branch without a condition leaves an empty slot, which the later passes skip.
      conditions.push_back(b.condition_expression());
      if (conditions.back()) record_failed_condition_after_if(ctx, *conditions.back(), scope, range);
      return conditions.size() < k;
    });
  }
  ctx.ir_state.assertion_window.active = false;

  if (k >= 1) {
    std::vector<std::optional<ConjunctNameSets>> sets;
    for (const std::optional<AstExpr>& condition : conditions)
      sets.push_back(condition ? hooks.conjunct_name_sets(ctx, *condition, scope) : std::nullopt);
    if (k >= 2) record_correlated_pairs(ctx, sets);
    record_implications(ctx, sets, scope);
  }

  // Only the lowest bit of the kind asks for the created-path check, and it applies even when no
  // branch returns.
  if (record.kind & 1) {
    if (!first_branch) platform::invariant_stop("a single-branch check needs a branch");
    record_created_path(ctx, *first_branch, scope);
  }
  hooks.record_assignment_facts(ctx, scope, targets, before, range.end);
  ctx.hidden_versions.active = false;
}

}  // namespace orvane::engine::analysis::ir
