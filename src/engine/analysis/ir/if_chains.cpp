// If chains: conditions, one scope per branch in which its own condition holds and
// the earlier ones failed, and the records of the joins made when the walk is back
// in the chain's block.
#include <string>
#include <vector>

#include "engine/analysis/ir/chain_shortcuts.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/never_returns.hpp"
#include "engine/analysis/ir/statement_handlers.hpp"
#include "engine/analysis/ir/syntax_queries.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/syntax_walks.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// One conditional branch of the chain; the else part is kept apart. `scope` and `returns` are
// filled in while the chain is lowered, and a branch without a block keeps them empty and false.
struct Branch {
  SyntaxNode node;
  std::optional<AstExpr> condition;
  std::optional<SyntaxNode> block;
  std::optional<ScopeIndex> scope;
  bool returns = false;
};

// Callers pass the chain's outer scope, so the answer is available before the block's own scope is
// filled by the walk.
bool block_exits(const AnalysisContext& ctx, ScopeIndex scope, const SyntaxNode& block) {
  // One pointer fits the std::function's own storage: no allocation per branch.
  struct Probe {
    const AnalysisContext& ctx;
    ScopeIndex scope;
    const SyntaxNode& block;
  } probe{ctx, scope, block};
  // The callback borrows the local `probe`, so it must not be called after this function returns.
  return block_always_exits(block, [&probe](const SyntaxNode& call) {
    return call_never_returns(probe.ctx, probe.scope, probe.block, call);
  });
}

void push_branch_condition(AnalysisContext& ctx, ExprId expr, const AstExpr& condition, bool else_returns) {
  const TextRange range = node_range(condition.node());
  ctx.ir.conditions.push_back(ConditionRecord{0, std::nullopt, expr, range.start, range.end, 0,
                                              static_cast<std::uint8_t>(else_returns ? 1 : 0)});
}

// `if not x then x = ... end`: the single branch assigns the name it tests for nil.
void note_lazy_assignment(AnalysisContext& ctx, const std::vector<Branch>& branches, ScopeIndex outer) {
  // An `elseif` rules the pattern out, because a second branch makes the count 2. An else part is
  // not counted among the branches.
  if (branches.size() != 1 || !branches[0].condition || !branches[0].block) return;
  const std::optional<SymbolIndex> tested = narrowing_hooks(ctx).nil_tested_name(ctx, *branches[0].condition, outer);
  if (!tested) return;
  for (const Statement& statement : branches[0].block->statements()) {
    if (statement.kind() != Statement::Kind::Assign) continue;
    const std::optional<SyntaxNode> vars = statement.node().variable_list();
    if (!vars) continue;
    const std::vector<SyntaxNode> targets = vars->var_children();
    // The first target decides: `x, y = 1, 2` counts for `x` but not for `y`, and `x.a = 1` does
    // not count because its target is no plain name.
    if (targets.empty() || targets.front().kind() != SyntaxKind::NameRef) continue;
    const std::optional<std::string> name = targets.front().name_text();
    if (!name) continue;
    // Symbols are compared, not spellings. `tested` holds a value here, so a name that resolves to
    // nothing cannot match.
    if (lookup_name(ctx, SymbolNameRef::name(*name), outer) == tested) {
      ctx.ir_state.lazily_assigned_symbols.insert(*tested);
      return;
    }
  }
}

// The secret facts of a condition taken as false, cached or walked afresh.
SecretFactsRef false_secret_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  const NarrowingHooks& hooks = narrowing_hooks(ctx);
  if (SecretFactsRef cached = hooks.cached_condition_facts(ctx, condition, scope, false)) return cached;
  return hooks.walk_secret_context(ctx, condition, scope, false);
}

// An earlier branch's condition failed: its facts as false in `target`.
void record_failed_condition(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex outer, ScopeIndex target,
                             TextRange range) {
  // Names are looked up in `outer`, where the failed condition was written, while the facts land
  // in `target`.
  const NarrowingHooks& hooks = narrowing_hooks(ctx);
  hooks.record_condition_facts(ctx, condition, outer, target, false);
  hooks.record_comparison_facts(ctx, condition, outer, target, false);
  hooks.record_secret_range(ctx, false_secret_facts(ctx, condition, outer), target, range.start, range.end);
}

// `lookup` is where the condition's names resolve and `target` is the branch's scope. The secret
// facts cover the block alone, since the condition itself is evaluated before it is known to hold.
void record_held_condition(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex lookup, ScopeIndex target,
                           const SyntaxNode& block) {
  const NarrowingHooks& hooks = narrowing_hooks(ctx);
  hooks.record_condition_facts(ctx, condition, lookup, target, true);
  hooks.record_comparison_facts(ctx, condition, lookup, target, true);
  const TextRange range = node_range(block);
  hooks.record_secret_context_for_block(ctx, condition, lookup, target, true, range.start, range.end);
}

// The paths the chain's conditions test for being unset, as keys from the outer scope.
std::vector<model::FactTarget> tested_paths_of(AnalysisContext& ctx, const std::vector<Branch>& branches,
                                               ScopeIndex outer) {
  std::vector<model::FactTarget> keys;
  for (const Branch& b : branches) {
    if (!b.condition) continue;
    std::optional<std::vector<std::string>> path = narrowing_hooks(ctx).unset_tested_path(*b.condition);
    // A bare name has no field part and is skipped. `a.b.c` becomes the symbol of `a` with the
    // path `b`, `c`.
    if (!path || path->size() < 2) continue;
    const std::optional<SymbolIndex> root = lookup_name(ctx, SymbolNameRef::name((*path)[0]), outer);
    if (!root) continue;
    keys.push_back(model::FactTarget::path(*root, std::vector<std::string>(path->begin() + 1, path->end())));
  }
  return keys;
}

// A lone `if` without else gives 1, whether or not its block exits. Otherwise the result is 0 when
// the first branch exits and 2 when it goes on, so `if a then return elseif b then ... end` gives
// 0.
std::uint8_t after_if_kind(std::size_t branch_count, bool first_returns, bool has_else) {
  if (branch_count != 1) return first_returns ? 0 : 2;
  if (!has_else) return 1;
  return first_returns ? 0 : 2;
}

}  // namespace

// Lowers the conditions and prepares the scopes, but does not walk the blocks: they are pushed as
// frames for later. The joins therefore cannot be made here, and what they need is stored in the
// records at the end.
void handle_if_chain(StatementSite& site) {
  AnalysisContext& ctx = site.ctx;
  const SyntaxNode node = site.statement.node();
  const ScopeIndex outer = site.scope;
  // Read before any condition is lowered, so a path change counted from here on lies after the
  // mark.
  const std::uint64_t change_mark = ctx.ir_state.path_change_counter;
  // The scope count before the chain opens its own, which separates those scopes from the ones
  // already there.
  const auto first_scope = static_cast<std::uint32_t>(ctx.scopes.size());

  std::vector<Branch> branches;
  branches.reserve(if_branch_count(node));
  for_each_if_branch(node, [&](const SyntaxNode& b) {
    branches.push_back(Branch{b, b.condition_expression(), b.block(), std::nullopt, false});
    return true;
  });
  const std::optional<SyntaxNode> else_node = node.else_branch();
  const std::optional<SyntaxNode> else_block = else_node ? else_node->block() : std::nullopt;
  // Worked out before the branches because each condition record carries it.
  const bool else_returns = else_block && block_exits(ctx, outer, *else_block);

  // Must come before the conditions are lowered, so that the symbol is already marked when they
  // are.
  note_lazy_assignment(ctx, branches, outer);

  // The earlier conditions a branch records as failed, in order. One whose failure records
  // nothing is left out: each branch would only repeat the walk of all earlier conditions.
  std::vector<std::size_t> failed;
  const NarrowingHooks& hooks = narrowing_hooks(ctx);
  for (std::size_t i = 0; i < branches.size(); ++i) {
    Branch& b = branches[i];
    // The list grows by one candidate per step: branch 2 sees conditions 0 and 1. This runs before
    // the block check, so a branch without a block still passes its failed condition on.
    if (i >= 1) {
      const std::optional<AstExpr>& previous = branches[i - 1].condition;
      if (previous && !(ChainShortcuts::skip_inert_failed_conditions && hooks.failure_records_nothing(*previous)))
        failed.push_back(i - 1);
    }
    // The first condition is evaluated before any branch is entered, so it is lowered in the outer
    // scope. Later ones are lowered in their branch's scope.
    if (i == 0 && b.condition) {
      push_branch_condition(ctx, narrow_with_stack_growth(ctx, *b.condition, outer).value, *b.condition, else_returns);
    }
    if (!b.block) continue;
    // Branch scopes are siblings under `outer`, so what one branch learns or declares does not
    // reach the next through its parents.
    const ScopeIndex scope = ctx.open_scope(outer, false);
    b.scope = scope;
    b.returns = block_exits(ctx, outer, *b.block);
    if (i >= 1) {
      // Covers the whole branch, its condition included, because that condition already runs with
      // the earlier ones failed.
      const TextRange range = node_range(b.node);
      // The failures go in before this branch's condition is lowered. In `if not x then ... elseif
      // x.a then`, reading `x.a` depends on `not x` having failed.
      for (std::size_t j : failed) record_failed_condition(ctx, *branches[j].condition, outer, scope, range);
      if (b.condition)
        push_branch_condition(ctx, narrow_with_stack_growth(ctx, *b.condition, scope).value, *b.condition,
                              else_returns);
    }
    // Recorded after the condition was lowered, so the condition is not narrowed by its own truth.
    // From the second branch on, names resolve in the branch's scope, where the earlier failures
    // are known.
    if (b.condition) record_held_condition(ctx, *b.condition, i == 0 ? outer : scope, scope, *b.block);
    site.walk.push_frame(site.function, site.method_owner, *b.block, scope, true);
  }

  std::optional<ScopeIndex> else_scope;
  if (else_block) {
    else_scope = ctx.open_scope(outer, false);
    const TextRange range = node_range(*else_block);
    // The else block runs when each condition has failed, so the facts of all of them are recorded
    // as false, including those of branches without a block.
    for (const Branch& b : branches) {
      if (!b.condition) continue;
      hooks.record_condition_facts(ctx, *b.condition, outer, *else_scope, false);
      hooks.record_comparison_facts(ctx, *b.condition, outer, *else_scope, false);
      hooks.record_secret_context_for_block(ctx, *b.condition, outer, *else_scope, false, range.start, range.end);
    }
    // Frames are walked last pushed first: the else block before the branches, the last
    // branch before the first; the joins wait until the chain's own block is on top again.
    site.walk.push_frame(site.function, site.method_owner, *else_block, *else_scope, true);
  }

  // Counts the exiting branches at the front of the chain and stops at the first that goes on or
  // has no block. Exits, exits, goes on, exits gives 2.
  std::uint64_t returning = 0;
  while (returning < branches.size() && branches[returning].block && branches[returning].returns) ++returning;

  IfRecord record;
  record.scope = outer;
  record.change_mark = change_mark;
  record.end_offset = node_range(node).end;
  record.branch_scopes.reserve(branches.size() + 1);
  // With an else part, control gets past the chain through a branch that does not exit, so the
  // exiting ones are left out of the join.
  if (else_node) {
    for (const Branch& b : branches)
      if (b.scope && !b.returns) record.branch_scopes.push_back(*b.scope);
    if (else_scope && !else_returns) record.branch_scopes.push_back(*else_scope);
  } else {
    // Without an else part, control can also pass with no branch taken, and the join has to count
    // that path too.
    record.has_fallthrough = true;
    record.tested_paths = tested_paths_of(ctx, branches, outer);
    // Drops just the leading exiting branches; one that exits after a branch that goes on stays in
    // the list.
    for (std::size_t i = returning; i < branches.size(); ++i)
      if (branches[i].scope) record.branch_scopes.push_back(*branches[i].scope);
    // When no leading branch exits, the skipped path knows that the first condition failed. These
    // facts are then cut down to those the first block leaves standing.
    if (returning == 0 && !branches.empty() && branches[0].condition) {
      record.fallthrough_facts = hooks.negated_condition_facts(ctx, *branches[0].condition, outer);
      if (branches[0].block)
        record.fallthrough_facts = hooks.facts_kept_by_block(ctx, std::move(record.fallthrough_facts), *branches[0].block);
    }
  }
  // With no scope to join, as in `if a then return end`, no join record is made.
  if (!record.branch_scopes.empty()) site.walk.if_records.push_back(std::move(record));

  const bool first_returns = !branches.empty() && branches[0].block && branches[0].returns;
  // Pushed for every chain, even one without a join record. The version order is read after the
  // conditions were lowered and before any block is walked, so versions made inside the blocks
  // come later.
  site.walk.after_if_records.push_back(AfterIfRecord{node, outer, returning, ctx.next_version_order,
                                                     after_if_kind(branches.size(), first_returns,
                                                                   else_node.has_value()),
                                                     first_scope});
}

}  // namespace orvane::engine::analysis::ir
