// Whether an expression node's value can become the value of the statement around
// it: only through parentheses, `or`, the right side of `and` and value lists.
#include <cstdint>
#include <optional>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

using syntax::ChildEntry;
using syntax::NodeRecord;
using syntax::SyntaxKind;

// `i` counts within the node, while the array holds the children of the whole tree. The bounds
// check covers that array, not the node's own share, so callers must keep `i` below children_len.
// Widening first keeps the sum from wrapping at 32 bits.
const ChildEntry& child_entry(const syntax::SyntaxTree& tree, const NodeRecord& node, std::uint32_t i) {
  return platform::checked_at(tree.children(), std::size_t{node.children_start} + i, "syntax child");
}

// The operator token of a binary expression: its first child token that is not trivia.
std::optional<SyntaxKind> binary_operator(const syntax::SyntaxTree& tree, const NodeRecord& node) {
  for (std::uint32_t i = 0; i < node.children_len; ++i) {
    const ChildEntry& c = child_entry(tree, node, i);
    // Child nodes are skipped whole, so an operator inside an operand is not taken for this one:
    // `a and (b or c)` gives `and`.
    if (!c.is_token()) continue;
    const SyntaxKind kind = tree.token_kind(c.index());
    if (!syntax::is_trivia(kind)) return kind;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> first_child_node(const syntax::SyntaxTree& tree, const NodeRecord& node) {
  for (std::uint32_t i = 0; i < node.children_len; ++i) {
    const ChildEntry& c = child_entry(tree, node, i);
    if (!c.is_token()) return c.index();
  }
  return std::nullopt;
}

bool same_range(const NodeRecord& a, const NodeRecord& b) { return a.start == b.start && a.end == b.end; }

}  // namespace

// Climbs one parent at a time until a kind decides. For `f()` in `(a or f())`, the `or` and the
// parentheses both pass the value on, and whatever encloses them gives the answer.
bool value_reaches_statement(const syntax::SyntaxTree& tree, std::uint32_t node) {
  // The walk only climbs: it ends at the root at the latest.
  while (true) {
    const NodeRecord& record = tree.node_record(node);
    if (record.parent == NodeRecord::kNoParent) return true;
    const std::uint32_t parent = record.parent;
    const NodeRecord& parent_record = tree.node_record(parent);
    switch (tree.node_kind(parent)) {
      case SyntaxKind::GroupedExpression:
        break;
      case SyntaxKind::BinaryExpression: {
        const std::optional<SyntaxKind> op = binary_operator(tree, parent_record);
        if (op == SyntaxKind::OrKeyword) break;
        // Also taken when no operator token was found, since an empty optional equals neither
        // keyword.
        if (op != SyntaxKind::AndKeyword) return false;
        const std::optional<std::uint32_t> first = first_child_node(tree, parent_record);
        // The left operand of `and` is recognised by its source range matching that of the first
        // child node. It mainly decides whether the right side is evaluated, so it does not count
        // as reaching.
        if (first && same_range(tree.node_record(*first), record)) return false;
        break;
      }
      // A value list ends the climb either way: its values belong to the statement unless the list
      // sits directly in a call or a table constructor, which takes them for itself.
      case SyntaxKind::ExpressionList: {
        if (parent_record.parent == NodeRecord::kNoParent) return true;
        const SyntaxKind outer = tree.node_kind(parent_record.parent);
        return outer != SyntaxKind::FunctionCall && outer != SyntaxKind::MethodCall &&
               outer != SyntaxKind::TableConstructor;
      }
      // These parents use the value to compute or test something else, so it goes no further.
      case SyntaxKind::FunctionCall:
      case SyntaxKind::RepeatUntilLoop:
      case SyntaxKind::UnaryExpression:
      case SyntaxKind::ArgumentList:
      case SyntaxKind::Condition:
      case SyntaxKind::DotAccess:
      case SyntaxKind::MethodCall:
      case SyntaxKind::BracketAccess:
        return false;
      // Any kind not named above is taken as the statement itself, so a new expression kind that
      // consumes its operands must be added to the false group.
      default:
        return true;
    }
    node = parent;
  }
}

}  // namespace orvane::engine::analysis::resolve_call
