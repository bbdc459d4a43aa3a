// The statement walk: every block of the file is one frame on an explicit stack,
// so the walk never recurses over the nesting of the source. Each turn looks at
// the top frame: on its first visit it records the block's scope range (and the
// entry versions of a function body); every time it is on top it runs the pending
// if-chain work of its scope; then it takes one item, or ends the block (until
// condition, function end, loop joins, scope closing, queued bodies).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/chain_versions.hpp"
#include "engine/analysis/ir/constructor_name_index.hpp"
#include "engine/analysis/ir/entry_version_index.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "syntax/ast.hpp"
#include "syntax/significant_tokens.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

struct CaptureResult;

struct BlockFrame {
  // The function whose body holds the block; none in the file's chunk.
  std::optional<FunctionIndex> function;
  // The table owning the method whose body holds the block.
  std::optional<TableIndex> method_owner;
  const syntax::SyntaxTree* tree = nullptr;
  std::uint32_t block = 0;
  // The next child of the block to look at, and how many items (statement or
  // expression children) were taken: the items are read one by one, never listed.
  std::uint32_t next_child = 0;
  std::uint32_t taken = 0;
  ScopeIndex scope;
  // Inside an if-branch or a while or for body of the same function.
  bool conditional = false;
  bool entered = false;

  syntax::SyntaxNode block_node() const { return syntax::SyntaxNode(tree, block); }
};

// An if-chain whose branches are being walked; joined when its scope's frame is on top again.
struct IfRecord {
  // The branches whose values reach the join, in source order (the else last).
  std::vector<ScopeIndex> branch_scopes;
  // What holds when control passes the chain without entering a branch.
  std::vector<NegatedFact> fallthrough_facts;
  std::vector<model::FactTarget> tested_paths;
  // The scope the chain stands in.
  ScopeIndex scope;
  std::uint64_t change_mark = 0;
  TextSize end_offset = 0;
  bool has_fallthrough = false;
};

// The after-chain facts of an if statement, processed with its scope's frame.
struct AfterIfRecord {
  syntax::SyntaxNode node;
  ScopeIndex scope;
  // How many leading branches end in a return.
  std::uint64_t returning_branches = 0;
  std::uint32_t sequence_mark = 0;
  std::uint8_t kind = 0;
  // The scope count when the chain started: its conditions' and branches' scopes follow.
  std::uint32_t first_scope = 0;
};

// A while loop whose body's assignments are joined with the values from before it.
struct LoopRecord {
  std::vector<NegatedFact> exit_facts;
  ScopeIndex body_scope;
  ScopeIndex outer_scope;
};

// Per scope of the file (ids are dense), how many records it has pending.
struct PendingCounts {
  std::vector<std::uint32_t> per_scope;
  std::size_t total = 0;

  void add(ScopeIndex scope) {
    const auto at = static_cast<std::size_t>(scope.value());
    if (at >= per_scope.size()) per_scope.resize(std::max(at + 1, 2 * per_scope.size()), 0);
    ++per_scope[at];
    ++total;
  }
  // How many the scope has (and forgets them: the turn does them all).
  std::uint32_t take(ScopeIndex scope) {
    const auto at = static_cast<std::size_t>(scope.value());
    if (total == 0 || at >= per_scope.size()) return 0;
    const std::uint32_t n = per_scope[at];
    per_scope[at] = 0;
    total -= n;
    return n;
  }
};

// The walk's stack and pending lists; handlers push frames and records, never pop.
struct WalkState {
  std::vector<BlockFrame> frames;
  std::vector<IfRecord> if_records;
  std::vector<AfterIfRecord> after_if_records;
  std::vector<LoopRecord> loop_records;
  // Per scope, how many if and after-if records it has pending, counted up to the list
  // lengths below: handlers only append, so a turn whose scope has none skips the lists,
  // and a scope's one record is found from the back (it is nearly always the last).
  PendingCounts pending_if_records;
  PendingCounts pending_after_if_records;
  std::size_t counted_if_records = 0;
  std::size_t counted_after_if_records = 0;
  // The constructor method names of the file's tables, for method definitions.
  ConstructorNameIndex constructor_names;
  // Caches for the joins and the function entries, which see the state read-only.
  mutable ChainVersionIndex chain_versions;
  mutable EntryVersionIndex entry_versions;
  // Whether the file's text holds these tags anywhere: without one, the comment scans
  // around each statement that look for it cannot find it.
  bool cast_comments = true;
  bool correlated_comments = true;
  bool type_comments = true;
  // The path list an assignment target held last, handed to the next so that most
  // statements allocate none.
  std::vector<std::string> spare_target_path;

  void push_frame(std::optional<FunctionIndex> function, std::optional<TableIndex> method_owner,
                  const syntax::SyntaxNode& block, ScopeIndex scope, bool conditional);
};

// What a statement handler receives: the statement, its index among the block's
// items, and the frame being walked (copied: a handler may grow the stack).
struct StatementSite {
  AnalysisContext& ctx;
  WalkState& walk;
  syntax::Statement statement;
  std::uint32_t index = 0;
  std::optional<FunctionIndex> function;
  std::optional<TableIndex> method_owner;
  ScopeIndex scope;
  bool conditional = false;
  // The statement's first and last tokens, trivia included (none without tokens); the
  // walk finds them once for every scan around the statement.
  std::optional<syntax::TokenSpan> tokens;
};

using StatementHandler = std::function<void(StatementSite&)>;
inline constexpr std::size_t STATEMENT_KIND_COUNT = 11;

// The handlers by statement kind and the steps the walk runs around them. Every row is a
// plain callable, so a test copies the default table and replaces the rows it stands in for.
struct WalkSteps {
  std::array<StatementHandler, STATEMENT_KIND_COUNT> statements;
  // On the first visit of a function body's outermost block, when locals are captured.
  std::function<void(AnalysisContext&, const WalkState&, FunctionIndex, const syntax::SyntaxNode& block, ScopeIndex)>
      enter_function;
  // Each time a frame is on top: path merges of its if-chains, their after-chain
  // facts, then the symbol joins.
  std::function<void(AnalysisContext&, const IfRecord&)> merge_if_field_paths;
  std::function<void(AnalysisContext&, const AfterIfRecord&)> after_if;
  std::function<void(AnalysisContext&, const WalkState&, const IfRecord&)> join_if;
  // When the outermost block of a function body ends.
  std::function<void(AnalysisContext&, FunctionIndex, const syntax::SyntaxNode& block, ScopeIndex)> function_end;
  // Once the stack is empty.
  std::function<void(AnalysisContext&)> after_walk;

  StatementHandler& handler(syntax::Statement::Kind kind) { return statements[static_cast<std::size_t>(kind)]; }
};

// The handlers and steps of the IR build.
const WalkSteps& default_walk_steps();

// Walks the file: the capture pre-pass, then every block from the root. The root
// node must be a Block ("everything starts with a block").
void walk_statements(AnalysisContext& ctx, const WalkSteps& steps = default_walk_steps());
// The same with the capture pre-pass's result already made (by the definition prescan).
void walk_statements(AnalysisContext& ctx, const WalkSteps& steps, CaptureResult&& captured);

}  // namespace orvane::engine::analysis::ir
