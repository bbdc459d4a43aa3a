// Control-flow and access-chain walks over the syntax tree; every recursive step
// checks the remaining stack.
#include "engine/analysis/syntax_walks.hpp"

#include <cstddef>
#include <cstdint>

#include "platform/grow_stack.hpp"
#include "syntax/tree_accessors.hpp"

namespace orvane::engine::analysis {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxElement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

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
  for (std::size_t k = count; k > 0 && !last_statement; --k) {
    const SyntaxElement child = block.child(k - 1);
    if (child.is_node()) last_statement = Statement::cast(child.as_node());
  }
  if (!last_statement) return false;
  const Statement& last = *last_statement;
  switch (last.kind()) {
    case Statement::Kind::Return: return true;
    case Statement::Kind::Call: return never_returns && never_returns(last.node());
    case Statement::Kind::While:
    case Statement::Kind::RepeatUntil: return loop_never_ends(last);
    case Statement::Kind::If: {
      const auto else_branch = last.node().else_branch();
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
  if (expr.kind() == AstExpr::Kind::Grouped) {
    const auto inner = expr.node().first_child_expression();
    return inner && platform::grow_stack([&] { return expr_is_bool_literal(*inner, wanted); });
  }
  return false;
}

namespace {

bool is_chain_link(SyntaxKind kind) {
  return kind == SyntaxKind::NameRef || kind == SyntaxKind::DotAccess || kind == SyntaxKind::BracketAccess;
}

// How many links of a chain's object spine are gathered before the rest is entered by a
// recursive step.
constexpr std::size_t SPINE_LINKS = 32;

}  // namespace

bool access_chain_name_tokens(const SyntaxNode& node, std::vector<syntax::SyntaxToken>& out) {
  // A chain nests through its first child, the object: that spine is gathered first and its
  // links read from the innermost out, so a plain chain takes no recursive step per link.
  // Only other links (a bracket key's names) and a spine past the gathered part recurse.
  const syntax::SyntaxTree& tree = node.tree();
  const syntax::ChildEntry* const children = tree.children().data();
  std::uint32_t spine[SPINE_LINKS];
  std::size_t depth = 0;
  std::uint32_t current = node.index();
  spine[depth++] = current;
  while (depth < SPINE_LINKS) {
    const syntax::NodeRecord& record = tree.node_record(current);
    if (record.children_len == 0) break;
    const syntax::ChildEntry first = children[record.children_start];
    if (first.is_token() || !is_chain_link(tree.node_kind(first.index()))) break;
    current = first.index();
    spine[depth++] = current;
  }
  bool bracket = false;
  for (std::size_t level = depth; level-- > 0;) {
    const std::uint32_t index = spine[level];
    if (tree.node_kind(index) == SyntaxKind::BracketAccess) bracket = true;
    const syntax::NodeRecord& record = tree.node_record(index);
    const syntax::ChildEntry* entry = children + record.children_start;
    const syntax::ChildEntry* const last = entry + record.children_len;
    // The object of a link above the deepest one was read as the link below.
    if (level + 1 < depth) ++entry;
    for (; entry != last; ++entry) {
      const std::uint32_t child = entry->index();
      if (entry->is_token()) {
        if (tree.token_kind(child) == SyntaxKind::Name) out.emplace_back(&tree, child);
        continue;
      }
      if (!is_chain_link(tree.node_kind(child))) continue;
      const SyntaxNode inner(&tree, child);
      if (platform::grow_stack([&] { return access_chain_name_tokens(inner, out); })) bracket = true;
    }
  }
  return bracket;
}

std::optional<model::FunctionIndex> enclosing_function_of_node(
    const syntax::SyntaxTree& tree, std::uint32_t node, const model::OffsetMap<model::FunctionIndex>& functions) {
  for (auto ancestor = SyntaxNode(&tree, node).parent(); ancestor; ancestor = ancestor->parent()) {
    if (ancestor->kind() != SyntaxKind::FunctionDefinition) continue;
    const syntax::TextSize start = ancestor->data().start;
    auto it = functions.find(start == syntax::kNoStart ? 0 : start);
    if (it == functions.end()) return std::nullopt;
    return it->second;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis
