// Loop and `do` handlers, and the end of their bodies: until conditions, while
// joins and the closing of `do` and `for` scopes.
#include "engine/analysis/ir/loops.hpp"

#include <algorithm>
#include <vector>

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/syntax_walks.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Kind 0 goes with no scope, for a loop that has no block to guard; kind 1 goes with the scope of
// the loop's body. The range is that of the condition alone, not of the whole statement.
void push_loop_condition(AnalysisContext& ctx, std::uint8_t kind, std::optional<ScopeIndex> scope, ExprId expr,
                         const SyntaxNode& condition) {
  const TextRange range = node_range(condition);
  ctx.ir.conditions.push_back(ConditionRecord{kind, scope, expr, range.start, range.end, 1, 0});
}

// The header expressions of a `for` statement.
std::vector<AstExpr> header_expressions(const SyntaxNode& statement) {
  // A header without an argument list gives an empty vector, so the `for` handlers lower nothing
  // and still go on to open the body.
  const std::optional<SyntaxNode> list = statement.call_arguments();
  return list ? list->child_expressions() : std::vector<AstExpr>{};
}

// The loop variables' scope covers the whole statement, header included.
ScopeIndex open_for_scope(AnalysisContext& ctx, ScopeIndex outer, const SyntaxNode& statement) {
  const ScopeIndex body = ctx.open_scope(outer, true);
  const TextRange range = node_range(statement);
  ctx.scope_ranges.push_back(ScopeRange{range.start, range.end, body});
  return body;
}

}  // namespace

// The scope is opened with false, unlike the loop bodies, and the frame takes over the statement's
// own conditional flag: a `do` body runs whenever the statement is reached. The frame is only
// pushed here; the scope is closed into its parent by close_block_scope when the block ends.
void handle_do(StatementSite& site) {
  const std::optional<SyntaxNode> block = site.statement.node().block();
  if (!block) return;
  const ScopeIndex body = site.ctx.open_scope(site.scope, false);
  site.walk.push_frame(site.function, site.method_owner, *block, body, site.conditional);
}

// The condition is lowered once, in the enclosing scope and before the body scope exists, so its
// names read the versions from before the loop. Both later uses of `lowered` are guarded by the
// same test of `condition`, which is why they may dereference it.
void handle_while(StatementSite& site) {
  AnalysisContext& ctx = site.ctx;
  const SyntaxNode node = site.statement.node();
  const std::optional<AstExpr> condition = node.condition_expression();
  std::optional<ExprId> lowered;
  if (condition) lowered = narrow_with_stack_growth(ctx, *condition, site.scope).value;
  const std::optional<SyntaxNode> block = node.block();
  if (!block) {
    if (condition) push_loop_condition(ctx, 0, std::nullopt, *lowered, condition->node());
    return;
  }
  const ScopeIndex body = ctx.open_scope(site.scope, true);
  if (condition) {
    push_loop_condition(ctx, 1, body, *lowered, condition->node());
    const NarrowingHooks& hooks = narrowing_hooks(ctx);
    // These facts are taken from the condition as seen in the outer scope but recorded for the
    // body scope, with true for the side on which the condition holds. They must be in place
    // before the body's frame is walked.
    hooks.record_condition_facts(ctx, *condition, site.scope, body, true);
    hooks.record_comparison_facts(ctx, *condition, site.scope, body, true);
    const TextRange range = node_range(*block);
    hooks.record_secret_context_for_block(ctx, *condition, site.scope, body, true, range.start, range.end);
    // The exit facts hold only if the loop ends because its condition turned false. A `break` can
    // leave while the condition is still true, and `while true` never ends through its condition,
    // so neither gets a record, and join_loop_records then has nothing from here to merge for that
    // body.
    if (!expr_is_bool_literal(*condition, true) && !block_has_break(*block)) {
      site.walk.loop_records.push_back(
          LoopRecord{hooks.while_exit_facts(ctx, *condition, site.scope), body, site.scope});
    }
  }
  // The body is conditional whatever the statement is, since a `while` may run it zero times.
  site.walk.push_frame(site.function, site.method_owner, *block, body, true);
}

// With a block, the until condition is left alone here: it can name locals of the body, so
// lower_until_condition lowers it once the body has been walked. Without a block there is no such
// scope, and the condition is lowered at once in the enclosing one.
void handle_repeat(StatementSite& site) {
  AnalysisContext& ctx = site.ctx;
  const SyntaxNode node = site.statement.node();
  const std::optional<SyntaxNode> block = node.block();
  if (!block) {
    if (const std::optional<AstExpr> condition = node.first_child_expression()) {
      const ExprId lowered = narrow_with_stack_growth(ctx, *condition, site.scope).value;
      push_loop_condition(ctx, 0, std::nullopt, lowered, condition->node());
    }
    return;
  }
  const ScopeIndex body = ctx.open_scope(site.scope, true);
  // A repeat body runs at least once, so it is no more conditional than the statement itself,
  // unlike the bodies of `while` and `for`.
  site.walk.push_frame(site.function, site.method_owner, *block, body, site.conditional);
}

// The bounds are lowered in the outer scope before the loop variable is declared, so in `for i =
// i, 10` the second `i` is the outer one. They are recorded even when the block is absent.
void handle_numeric_for(StatementSite& site) {
  AnalysisContext& ctx = site.ctx;
  const SyntaxNode node = site.statement.node();
  for (const AstExpr& bound : header_expressions(node)) {
    const ExprId lowered = narrow_with_stack_growth(ctx, bound, site.scope).value;
    const TextRange range = trimmed_node_range(bound.node());
    ctx.ir.numeric_for_bounds.push_back(NumericForBound{lowered, node_range(bound.node()).start, range.end});
  }
  const std::optional<SyntaxNode> block = node.block();
  if (!block) return;
  const ScopeIndex body = open_for_scope(ctx, site.scope, node);
  if (std::optional<std::string> name = node.name_text()) {
    const auto [symbol, version] = declare_symbol(ctx, SymbolName::name(std::move(*name)), body, def_node_of(node));
    // The variable's first version needs an expression as its source; a constant of type number
    // stands for every value the count can take.
    const ExprId number = ctx.push_expr(Expr::Constant{core::ValueType::number()});
    set_version_source(ctx.symbols, symbol, version, number);
  }
  site.walk.push_frame(site.function, site.method_owner, *block, body, true);
}

// The first header expression becomes the iterator and the second its state; later ones are
// lowered for their records but not kept. In `for k, v in next, t, nil`, k gets CallReturn{next,
// 0, t} and v gets CallReturn{next, 1, t}. In `for k, v in pairs(t)` the iterator is the lowered
// call and the state stays empty.
void handle_generic_for(StatementSite& site) {
  AnalysisContext& ctx = site.ctx;
  const SyntaxNode node = site.statement.node();
  std::optional<ExprId> iterator;
  std::optional<ExprId> state;
  for (const AstExpr& expr : header_expressions(node)) {
    const ExprId lowered = narrow_with_stack_growth(ctx, expr, site.scope).value;
    if (!iterator) iterator = lowered;
    else if (!state) state = lowered;
  }
  const std::optional<SyntaxNode> block = node.block();
  if (!block) return;
  const ScopeIndex body = open_for_scope(ctx, site.scope, node);
  if (const std::optional<SyntaxNode> names = node.name_list()) {
    std::uint64_t position = 0;
    for (std::string& name : names->name_texts()) {
      const auto [symbol, version] = declare_symbol(ctx, SymbolName::name(std::move(name)), body, def_node_of(node));
      // Without a header expression the names are still declared, so the body can resolve them,
      // but their versions get no source.
      if (iterator) {
        const ExprId value = ctx.push_expr(Expr::CallReturn{*iterator, position, state});
        set_version_source(ctx.symbols, symbol, version, value);
      }
      ++position;
    }
  }
  site.walk.push_frame(site.function, site.method_owner, *block, body, true);
}

// Called for a frame that has ended, and does nothing unless its block belongs to a repeat loop.
// Lowering in the body's scope after the body lets the condition read the body's locals and last
// assignments.
void lower_until_condition(AnalysisContext& ctx, const BlockFrame& removed) {
  const std::optional<SyntaxNode> loop = removed.block_node().parent();
  if (!loop || loop->kind() != SyntaxKind::RepeatUntilLoop) return;
  const std::optional<AstExpr> condition = loop->first_child_expression();
  if (!condition) return;
  // Marks where the condition's expressions begin: with 40 entries before and 43 after, 40 to 42
  // are the ones added to the conditional set.
  const std::size_t before = ctx.exprs.size();
  const ExprId lowered = narrow_with_stack_growth(ctx, *condition, removed.scope).value;
  push_loop_condition(ctx, 1, removed.scope, lowered, condition->node());
  if (ctx.ir_state.conditional) ctx.conditional_exprs.insert_range(before, ctx.exprs.size());
}

namespace {

bool in_exit_facts(const LoopRecord& record, SymbolIndex symbol) {
  return std::any_of(record.exit_facts.begin(), record.exit_facts.end(),
                     [&](const NegatedFact& f) { return f.symbol == symbol; });
}

// The highest version of the symbol whose scope is `outer` or one of its parents (0 when none).
std::uint64_t pre_loop_version(const AnalysisData& data, SymbolIndex symbol, ScopeIndex outer) {
  const auto& versions = data.symbol(symbol).versions;
  // Searches from the newest version down, so the first match is the highest. The decrement
  // happens in the test, so three versions are tried as 2, 1, 0 and the unsigned index never wraps
  // inside the loop.
  for (std::uint64_t i = versions.size(); i-- > 0;) {
    std::optional<ScopeIndex> current = outer;
    // The step limit ends the walk even if the parent links formed a cycle.
    for (std::size_t steps = 0; current && steps <= data.scopes.size(); ++steps) {
      if (*current == versions[i].scope) return i;
      const Scope* s = data.scopes.find(current->value());
      current = s ? s->parent : std::nullopt;
    }
  }
  return 0;
}

// Suppose x has version 0 outside and the body assigned version 1. The join appends references to
// both, a BranchMerge over them, and a new version in the outer scope with that merge as its
// source, so reads after the loop see either value.
void join_loop(AnalysisContext& ctx, const LoopRecord& record) {
  const ScopeIndex body = record.body_scope;
  const ScopeIndex outer = record.outer_scope;
  for (const auto& [symbol, body_version] : last_assignments_in(ctx, body)) {
    // The false condition already tells what this symbol holds after the loop, so it gets the
    // narrowing version below instead of a merge, which would bring back the value from before.
    if (in_exit_facts(record, symbol)) continue;
    const std::uint64_t before = pre_loop_version(ctx, symbol, outer);
    const ExprId first = ctx.push_expr(Expr::SymbolRef{symbol, before});
    const ExprId second = ctx.push_expr(Expr::SymbolRef{symbol, body_version});
    const ExprId merge = ctx.push_expr(Expr::BranchMerge{{first, second}});
    append_version(ctx, symbol, ctx.version(symbol, before).def, outer, merge);
  }
  const NarrowingHooks& hooks = narrowing_hooks(ctx);
  for (const NegatedFact& fact : record.exit_facts) {
    if (fact.truthy) hooks.push_truthy_version(ctx, fact.symbol, outer);
    else push_non_nil_version(ctx, fact.symbol, outer);
  }
}

}  // namespace

// Removal swaps the last record into the gap, so the list's order is not kept and the index must
// not advance: from A, B, C with a match on A the list becomes C, B, and C still has to be tested
// at index 0.
void join_loop_records(AnalysisContext& ctx, WalkState& walk, ScopeIndex body_scope) {
  for (std::size_t i = 0; i < walk.loop_records.size();) {
    if (walk.loop_records[i].body_scope != body_scope) {
      ++i;
      continue;
    }
    const LoopRecord record = std::move(walk.loop_records[i]);
    // The test avoids moving the last record onto itself.
    if (i + 1 != walk.loop_records.size()) walk.loop_records[i] = std::move(walk.loop_records.back());
    walk.loop_records.pop_back();
    join_loop(ctx, record);
  }
}

// Other parents, `while` and `repeat` among them, return early here; a `while` body hands its
// assignments on through its loop record instead. A scope with no parent is left as it is.
void close_block_scope(AnalysisContext& ctx, const BlockFrame& removed) {
  const std::optional<SyntaxNode> parent = removed.block_node().parent();
  if (!parent) return;
  const SyntaxKind kind = parent->kind();
  if (kind != SyntaxKind::DoBlock && kind != SyntaxKind::ForCountLoop && kind != SyntaxKind::ForInLoop) return;
  const std::optional<ScopeIndex> outer = ctx.scope(removed.scope).parent;
  if (outer) close_scope_into_parent(ctx, removed.scope, *outer);
}

}  // namespace orvane::engine::analysis::ir
