// Control-flow and access-chain walks over the syntax tree; every recursive step
// checks the remaining stack.
#include "engine/analysis/syntax_walks.hpp"

#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxElement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Answers whether control can never run past the end of the block. Branches of an `if` are judged
// by recursion and loops by loop_never_ends; an empty block, or a last statement of a kind not
// handled here, gives false.
bool block_always_exits(const SyntaxNode& block, const NeverReturns& never_returns) {
  // A trailing `break` keyword (trivia after it aside) leaves the block. Only the block's
  // tail decides, so it is read from the end: the last significant child, then the last
  // statement.
  const std::size_t count = block.child_count();
  std::size_t i = count;
  while (i > 0) {
    const SyntaxElement child = block.child(i - 1);
    if (child.is_node() || !syntax::is_trivia(child.kind())) break;
    --i;
  }
  if (i > 0) {
    const SyntaxElement child = block.child(i - 1);
    if (child.is_token() && child.kind() == SyntaxKind::BreakKeyword) return true;
  }
  std::optional<Statement> last_statement;
  // Nodes that do not cast to a statement are passed over, so the search goes on towards the front
  // until one does.
  for (std::size_t k = count; k > 0 && !last_statement; --k) {
    const SyntaxElement child = block.child(k - 1);
    if (child.is_node()) last_statement = Statement::cast(child.as_node());
  }
  if (!last_statement) return false;
  const Statement& last = *last_statement;
  switch (last.kind()) {
    case Statement::Kind::Return: return true;
    // An empty callback is allowed and means that every call is taken to return.
    case Statement::Kind::Call: return never_returns && never_returns(last.node());
    case Statement::Kind::While:
    case Statement::Kind::RepeatUntil: return loop_never_ends(last);
    case Statement::Kind::If: {
      const auto else_branch = last.node().else_branch();
      // Without an else, control can skip all branches and run on past the `if`, so the branches
      // need not be looked at.
      if (!else_branch) return false;
      const auto else_block = else_branch->block();
      if (!else_block) return false;
      for (const SyntaxNode& branch : last.node().if_branches()) {
        const auto branch_block = branch.block();
        if (!branch_block) return false;
        if (!platform::grow_stack([&] { return block_always_exits(*branch_block, never_returns); })) return false;
      }
      return platform::grow_stack([&] { return block_always_exits(*else_block, never_returns); });
    }
    default: return false;
  }
}

// The two loop forms stop on opposite values: `while true` and `repeat ... until false` both run
// on. A `return` in the body does not matter here, since it does not lead to the code after the
// loop either.
bool loop_never_ends(const Statement& loop) {
  std::optional<AstExpr> condition;
  if (loop.kind() == Statement::Kind::While) {
    condition = loop.node().condition_expression();
    if (!condition || !expr_is_bool_literal(*condition, true)) return false;
  } else if (loop.kind() == Statement::Kind::RepeatUntil) {
    condition = loop.node().first_child_expression();
    if (!condition || !expr_is_bool_literal(*condition, false)) return false;
  } else {
    return false;
  }
  const auto body = loop.node().block();
  return body && !block_has_break(*body);
}

bool block_has_break(const SyntaxNode& node) {
  for (SyntaxElement child : node.children()) {
    if (child.is_token()) {
      if (child.kind() == SyntaxKind::BreakKeyword) return true;
      continue;
    }
    // A break inside a nested loop ends only that loop, and one inside a nested function cannot
    // reach this one. Other nodes, such as the branches of an `if`, are entered.
    switch (child.kind()) {
      case SyntaxKind::FunctionDefinition:
      case SyntaxKind::WhileLoop:
      case SyntaxKind::RepeatUntilLoop:
      case SyntaxKind::ForCountLoop:
      case SyntaxKind::ForInLoop: continue;
      default: break;
    }
    const SyntaxNode inner = child.as_node();
    if (platform::grow_stack([&] { return block_has_break(inner); })) return true;
  }
  return false;
}

bool expr_is_bool_literal(const AstExpr& expr, bool wanted) {
  if (expr.kind() == AstExpr::Kind::Literal) {
    const auto value = expr.node().bool_literal_value();
    return value && *value == wanted;
  }
  // Parentheses are peeled one pair at a time, so `((true))` counts as the literal; `not false`
  // does not, because nothing is evaluated.
  if (expr.kind() == AstExpr::Kind::Grouped) {
    const auto inner = expr.node().first_child_expression();
    return inner && platform::grow_stack([&] { return expr_is_bool_literal(*inner, wanted); });
  }
  return false;
}

// Names are appended to `out` in source order, and what it already holds stays. A NameRef child is
// entered wherever it stands, so an index such as the `b` of `a[b]` can land among the path's
// names; the true result warns the caller of that.
bool access_chain_name_tokens(const SyntaxNode& node, std::vector<syntax::SyntaxToken>& out) {
  bool bracket = node.kind() == SyntaxKind::BracketAccess;
  for (SyntaxElement child : node.children()) {
    if (child.is_token()) {
      if (child.kind() == SyntaxKind::Name) out.push_back(child.as_token());
      continue;
    }
    const SyntaxKind kind = child.kind();
    if (kind == SyntaxKind::NameRef || kind == SyntaxKind::DotAccess || kind == SyntaxKind::BracketAccess) {
      const SyntaxNode inner = child.as_node();
      if (platform::grow_stack([&] { return access_chain_name_tokens(inner, out); })) bracket = true;
    }
  }
  return bracket;
}

std::optional<model::FunctionIndex> enclosing_function_of_node(
    const syntax::SyntaxTree& tree, std::uint32_t node, const model::OffsetMap<model::FunctionIndex>& functions) {
  // The walk starts at the parent, so a function definition asked about itself gets the function
  // around it.
  for (auto ancestor = SyntaxNode(&tree, node).parent(); ancestor; ancestor = ancestor->parent()) {
    if (ancestor->kind() != SyntaxKind::FunctionDefinition) continue;
    const syntax::TextSize start = ancestor->data().start;
    // A node without a start is looked up under offset 0.
    auto it = functions.find(start == syntax::kNoStart ? 0 : start);
    // When the nearest definition is not in the map the answer is none; an outer function is not
    // tried in its place.
    if (it == functions.end()) return std::nullopt;
    return it->second;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis
