// The statement walk: one turn per item or block end, over an explicit frame stack.
#include "engine/analysis/ir/walk.hpp"

#include <utility>

#include "engine/analysis/ir/after_walk.hpp"
#include "engine/analysis/ir/captured_locals.hpp"
#include "engine/analysis/ir/file_tags.hpp"
#include "engine/analysis/ir/function_end.hpp"
#include "engine/analysis/ir/if_joins.hpp"
#include "engine/analysis/ir/loops.hpp"
#include "engine/analysis/ir/statement_handlers.hpp"
#include "engine/analysis/ir/statement_prologue.hpp"
#include "engine/analysis/ir/syntax_queries.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::ir {

using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

void WalkState::push_frame(std::optional<FunctionIndex> function, std::optional<TableIndex> method_owner,
                           const SyntaxNode& block, ScopeIndex scope, bool conditional) {
  BlockFrame frame;
  frame.function = function;
  frame.method_owner = method_owner;
  frame.tree = &block.tree();
  frame.block = block.index();
  frame.scope = scope;
  frame.conditional = conditional;
  frames.push_back(std::move(frame));
}

const WalkSteps& default_walk_steps() {
  static const WalkSteps steps = [] {
    WalkSteps s;
    s.handler(Statement::Kind::Assign) = handle_assignment;
    s.handler(Statement::Kind::LocalAssign) = handle_local_statement;
    s.handler(Statement::Kind::Call) = handle_call_statement;
    s.handler(Statement::Kind::Do) = handle_do;
    s.handler(Statement::Kind::While) = handle_while;
    s.handler(Statement::Kind::RepeatUntil) = handle_repeat;
    s.handler(Statement::Kind::If) = handle_if_chain;
    s.handler(Statement::Kind::ForCount) = handle_numeric_for;
    s.handler(Statement::Kind::ForIn) = handle_generic_for;
    s.handler(Statement::Kind::FunctionDefinition) = handle_function_statement;
    s.handler(Statement::Kind::Return) = handle_return;
    s.enter_function = [](AnalysisContext& ctx, const WalkState& walk, FunctionIndex function,
                          const SyntaxNode& block, ScopeIndex scope) {
      make_entry_versions(ctx, walk.entry_versions, function, block, scope);
    };
    s.merge_if_field_paths = merge_if_field_paths;
    s.after_if = process_after_if_record;
    s.join_if = join_if_chain;
    s.function_end = finish_function;
    s.after_walk = after_walk;
    return s;
  }();
  return steps;
}

namespace {

// First visit of a block: its scope range, and the entry versions of a function body.
void enter_block(AnalysisContext& ctx, const WalkState& walk, const WalkSteps& steps, BlockFrame& frame) {
  frame.entered = true;
  const SyntaxNode block = frame.block_node();
  const TextRange range = block_scope_range(block);
  ctx.scope_ranges.push_back(ScopeRange{range.start, range.end, frame.scope});
  if (!frame.function || ctx.ir_state.capture_map.empty() || !steps.enter_function) return;
  if (ctx.function(*frame.function).scope != frame.scope) return;
  const FunctionIndex function = *frame.function;
  const ScopeIndex scope = frame.scope;
  steps.enter_function(ctx, walk, function, block, scope);
}

// The block's next statement or expression child, as the list of its items would give it.
std::optional<syntax::AstItem> next_item(BlockFrame& frame) {
  const syntax::ChildRange children = frame.block_node().children();
  while (frame.next_child < children.size()) {
    const syntax::SyntaxElement child = children[frame.next_child++];
    if (!child.is_node()) continue;
    if (std::optional<syntax::AstItem> item = syntax::AstItem::cast(child.as_node())) return item;
  }
  return std::nullopt;
}

// The if-chain work of the scope whose frame is on top again.
void run_if_work(AnalysisContext& ctx, WalkState& walk, const WalkSteps& steps, ScopeIndex scope) {
  for (; walk.counted_if_records < walk.if_records.size(); ++walk.counted_if_records)
    walk.pending_if_records.add(walk.if_records[walk.counted_if_records].scope);
  for (; walk.counted_after_if_records < walk.after_if_records.size(); ++walk.counted_after_if_records)
    walk.pending_after_if_records.add(walk.after_if_records[walk.counted_after_if_records].scope);
  // The steps below append no records.
  const std::uint32_t if_count = walk.pending_if_records.take(scope);
  const std::uint32_t after_if_count = walk.pending_after_if_records.take(scope);
  if (if_count == 0 && after_if_count == 0) return;

  // One record: found from the back, it is taken out as the scan over all of them would.
  std::size_t single = walk.if_records.size();
  if (if_count == 1) {
    do --single;
    while (walk.if_records[single].scope != scope);
  }
  if (steps.merge_if_field_paths && if_count > 0) {
    if (if_count == 1) {
      steps.merge_if_field_paths(ctx, walk.if_records[single]);
    } else {
      for (std::size_t i = 0; i < walk.if_records.size(); ++i)
        if (walk.if_records[i].scope == scope) steps.merge_if_field_paths(ctx, walk.if_records[i]);
    }
  }
  if (after_if_count > 0) {
    // The scope's records in list order; the others keep theirs.
    std::size_t first = walk.after_if_records.size();
    for (std::uint32_t seen = 0; seen < after_if_count;)
      if (walk.after_if_records[--first].scope == scope) ++seen;
    std::vector<AfterIfRecord> ready;
    ready.reserve(after_if_count);
    std::size_t kept = first;
    for (std::size_t i = first; i < walk.after_if_records.size(); ++i) {
      AfterIfRecord& record = walk.after_if_records[i];
      if (record.scope == scope) ready.push_back(std::move(record));
      else walk.after_if_records[kept++] = std::move(record);
    }
    walk.after_if_records.erase(walk.after_if_records.begin() + static_cast<std::ptrdiff_t>(kept),
                                walk.after_if_records.end());
    if (steps.after_if)
      for (const AfterIfRecord& record : ready) steps.after_if(ctx, record);
  }
  for (std::size_t i = if_count == 1 ? single : 0; if_count > 0 && i < walk.if_records.size();) {
    if (walk.if_records[i].scope != scope) {
      ++i;
      continue;
    }
    IfRecord record = std::move(walk.if_records[i]);
    if (i + 1 != walk.if_records.size()) walk.if_records[i] = std::move(walk.if_records.back());
    walk.if_records.pop_back();
    if (steps.join_if) steps.join_if(ctx, walk, record);
    if (if_count == 1) break;
  }
  walk.counted_if_records = walk.if_records.size();
  walk.counted_after_if_records = walk.after_if_records.size();
}

void end_block(AnalysisContext& ctx, WalkState& walk, const WalkSteps& steps) {
  const BlockFrame removed = std::move(walk.frames.back());
  walk.frames.pop_back();
  const SyntaxNode block = removed.block_node();
  const std::optional<SyntaxNode> parent = block.parent();
  if (parent && parent->kind() == SyntaxKind::RepeatUntilLoop) lower_until_condition(ctx, removed);
  if (removed.function) {
    const bool outermost = walk.frames.empty() || !walk.frames.back().function ||
                           *walk.frames.back().function != *removed.function;
    if (outermost && steps.function_end) steps.function_end(ctx, *removed.function, block, removed.scope);
  }
  join_loop_records(ctx, walk, removed.scope);
  close_block_scope(ctx, removed);
  push_pending_blocks(ctx, walk);
}

}  // namespace

void walk_statements(AnalysisContext& ctx, const WalkSteps& steps) {
  if (!ctx.tree) platform::invariant_stop("everything starts with a block");
  walk_statements(ctx, steps, capture_prepass(*ctx.tree));
}

void walk_statements(AnalysisContext& ctx, const WalkSteps& steps, CaptureResult&& captured) {
  if (!ctx.tree) platform::invariant_stop("everything starts with a block");
  ctx.ir_state.capture_map = std::move(captured.capture_map);
  ctx.ir_state.captured_names = std::move(captured.captured_names);
  ctx.ir_state.capture_reach = std::move(captured.reach);
  const SyntaxNode root = ctx.tree->root();
  if (ctx.tree->nodes().empty() || root.kind() != SyntaxKind::Block)
    platform::invariant_stop("everything starts with a block");

  WalkState walk;
  const FileTags tags = file_tags(ctx);
  walk.cast_comments = tags.cast;
  walk.correlated_comments = tags.correlated;
  walk.type_comments = tags.type;
  walk.push_frame(std::nullopt, std::nullopt, root, ScopeIndex(0), false);
  while (!walk.frames.empty()) {
    BlockFrame& top = walk.frames.back();
    ctx.current_function = top.function;
    ctx.ir_state.conditional = top.conditional;
    if (!top.entered) enter_block(ctx, walk, steps, top);
    const ScopeIndex scope = top.scope;
    run_if_work(ctx, walk, steps, scope);

    BlockFrame& frame = walk.frames.back();
    if (const std::optional<syntax::AstItem> item = next_item(frame)) {
      const std::uint32_t index = frame.taken++;
      run_block_item(ctx, walk, steps, *item, index);
      continue;
    }
    end_block(ctx, walk, steps);
  }
  if (steps.after_walk) steps.after_walk(ctx);
}

}  // namespace orvane::engine::analysis::ir
