// Whether a block assigns a name or leaves on every path, and whether it breaks out
// of its loop.
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "engine/analysis/syntax_walks.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// One matching target is enough, so `a, b = 1, 2` assigns both a and b.
bool assigns_name(const Statement& statement, std::string_view name) {
  if (statement.kind() != Statement::Kind::Assign) return false;
  const std::optional<SyntaxNode> targets = statement.node().variable_list();
  if (!targets) return false;
  for (const SyntaxNode& target : targets->var_children()) {
    // Only a plain name: `t[k] = 1` does not assign `t`.
    if (target.kind() != SyntaxKind::NameRef) continue;
    // The path must have exactly one element, so that only the variable itself counts.
    const std::vector<std::string> path = target.static_path();
    if (path.size() == 1 && path.front() == name) return true;
  }
  return false;
}

}  // namespace

// Assignments are looked for among the block's own statements, at whatever position. Nested blocks
// count only through an `if` that ends the block, and then each branch has to pass the same test.
// For the name x, `if c then x = 1 else return end` at the end gives true.
bool block_assigns_or_leaves(const AnalysisData& data, const SyntaxNode& block, std::string_view name,
                             const NoReturnTest& no_return) {
  const std::vector<Statement> statements = block.statements();
  for (const Statement& statement : statements)
    if (assigns_name(statement, name)) return true;
  if (block_always_exits(block, no_return)) return true;
  if (statements.empty() || statements.back().kind() != Statement::Kind::If) return false;
  const SyntaxNode chain = statements.back().node();
  const std::optional<SyntaxNode> else_branch = chain.else_branch();
  // Without an `else` the whole chain can be skipped, and that path neither assigns nor leaves.
  if (!else_branch) return false;
  std::vector<SyntaxNode> branches = chain.if_branches();
  branches.push_back(*else_branch);
  for (const SyntaxNode& branch : branches) {
    const std::optional<SyntaxNode> inner = branch.block();
    // A branch with no block does nothing, so it fails the test for the whole chain.
    if (!inner) return false;
    if (!platform::grow_stack([&] { return block_assigns_or_leaves(data, *inner, name, no_return); })) return false;
  }
  return true;
}

// Searches the tree depth first for a `break` token and stops at the first. Only the kinds of the
// children are tested, not that of `node` itself, so passing a loop node searches that loop's own
// body.
bool block_has_loop_break(const SyntaxNode& node) {
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_token()) {
      if (child.kind() == SyntaxKind::BreakKeyword) return true;
      continue;
    }
    const SyntaxKind kind = child.kind();
    // A nested loop's breaks are its own.
    if (kind == SyntaxKind::WhileLoop || kind == SyntaxKind::RepeatUntilLoop || kind == SyntaxKind::ForCountLoop ||
        kind == SyntaxKind::ForInLoop)
      continue;
    const SyntaxNode inner = child.as_node();
    if (platform::grow_stack([&] { return block_has_loop_break(inner); })) return true;
  }
  return false;
}

}  // namespace orvane::engine::analysis::narrowing
