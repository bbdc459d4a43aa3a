// Syntax-tree questions of the walk: scope ranges of blocks, the call last assigned
// to a path, first names, the names a subtree reads.
#include "engine/analysis/ir/syntax_queries.hpp"

#include "engine/analysis/ir/lowering.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxElement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::TextRange;
using syntax::TextSize;

// Answers structural questions by walking the syntax tree, without changing it or consulting
// analysis data. `assigned_call_start` climbs from a node through its enclosing blocks and
// searches the earlier siblings backwards, with `same_path` and `rightmost_value` judging each
// assignment. `name_views_read_in` descends instead, using an explicit stack whose storage the
// caller can keep between calls. The views it returns refer to the tree's text, while
// `names_read_in` copies them into owned strings.
syntax::TextRange block_scope_range(const SyntaxNode& block) {
  TextRange range = node_range_in_line(block);
  const std::optional<SyntaxNode> parent = block.parent();
  if (parent && parent->kind() == SyntaxKind::RepeatUntilLoop) {
    if (const std::optional<AstExpr> condition = parent->first_child_expression()) {
      const TextRange c = node_range_in_line(condition->node());
      // An empty body has no start of its own, so it borrows the condition's. A body at 10..20
      // with a condition at 27..35 gives 10..35, and an empty body gives 27..35.
      if (range.start == range.end) range.start = c.start;
      range.end = c.end;
    }
  }
  return range;
}

namespace {

// The value followed through `or` and `and` to their right operand while it is one.
AstExpr rightmost_value(AstExpr value) {
  while (value.kind() == AstExpr::Kind::Binary) {
    const std::optional<syntax::Operator> op = value.node().binary_operator();
    // For `x and y or f()` the outer `or` leads to `f()`, where the loop ends. Other operators
    // stop it, so `a + f()` stays a binary expression and the caller does not take it for a call.
    if (op != syntax::Operator::Or && op != syntax::Operator::And) break;
    const std::vector<AstExpr> operands = value.node().child_expressions();
    if (operands.size() != 2) break;
    value = operands[1];
  }
  return value;
}

bool same_path(const SyntaxNode& target, std::span<const std::string> path) {
  const std::vector<std::string> segments = target.static_path();
  if (segments.size() != path.size()) return false;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (segments[i] != path[i]) return false;
  return true;
}

}  // namespace

std::optional<TextSize> assigned_call_start(const SyntaxNode& node, std::span<const std::string> path) {
  SyntaxNode reached = node;
  for (;;) {
    const std::optional<SyntaxNode> parent = reached.parent();
    if (!parent) return std::nullopt;
    if (parent->kind() == SyntaxKind::FunctionDefinition) return std::nullopt;
    if (parent->kind() == SyntaxKind::Block) {
      std::vector<SyntaxNode> before;
      for (SyntaxElement e : parent->children()) {
        if (!e.is_node()) continue;
        // Only siblings ahead of the branch we climbed out of can have run before the node in this
        // block. Assignments nested inside those siblings are not searched.
        if (e.as_node() == reached) break;
        before.push_back(e.as_node());
      }
      for (auto it = before.rbegin(); it != before.rend(); ++it) {
        if (it->kind() != SyntaxKind::AssignStatement) continue;
        const std::optional<SyntaxNode> vars = it->variable_list();
        if (!vars) continue;
        const std::vector<SyntaxNode> targets = vars->var_children();
        bool matches = false;
        for (const SyntaxNode& t : targets) matches = matches || same_path(t, path);
        if (!matches) continue;
        const std::optional<SyntaxNode> values = it->call_arguments();
        const std::vector<AstExpr> exprs = values ? values->child_expressions() : std::vector<AstExpr>{};
        // The nearest matching assignment settles the answer, even when it is none: after `x =
        // f()` and then `x = 1`, the search must not go back to `f()`. `x, y = f()` is also
        // rejected, as it has two targets.
        if (targets.size() != 1 || exprs.size() != 1) return std::nullopt;
        const AstExpr value = rightmost_value(exprs[0]);
        if (value.kind() != AstExpr::Kind::Call) return std::nullopt;
        return node_range_in_line(value.node()).start;
      }
    }
    reached = *parent;
  }
}

std::size_t if_branch_count(const SyntaxNode& chain) {
  std::size_t count = 0;
  for_each_if_branch(chain, [&](const SyntaxNode&) {
    ++count;
    return true;
  });
  return count;
}

std::optional<std::string> first_name_text(const SyntaxNode& node) { return node.name_text(); }

std::vector<std::string_view> name_views_read_in(const SyntaxNode& node) {
  NameReadRoom room;
  // Room for a small body's names and pending nodes: growing from empty cost several
  // allocations per function body.
  room.names.reserve(8);
  room.pending.reserve(16);
  name_views_read_in(node, room);
  // A member of a local object is not moved implicitly on return, so without the explicit move the
  // vector would be copied.
  return std::move(room.names);
}

const std::vector<std::string_view>& name_views_read_in(const SyntaxNode& node, NameReadRoom& room) {
  // Runs over every function body: each stacked node carries whether its parent is a
  // variable list, and a name reference's children and its name come from one pass over
  // its child entries.
  const syntax::SyntaxTree& tree = node.tree();
  std::vector<std::string_view>& out = room.names;
  std::vector<NameReadRoom::Pending>& stack = room.pending;
  out.clear();
  stack.clear();
  auto push_children = [&](std::uint32_t n, bool n_is_variable_list, bool take_name) {
    for (const SyntaxElement e : SyntaxNode(&tree, n).children()) {
      if (e.is_node()) {
        stack.push_back(NameReadRoom::Pending{e.entry().index(), n_is_variable_list});
      } else if (take_name && e.kind() == SyntaxKind::Name) {
        out.push_back(e.as_token().text());
        take_name = false;
      }
    }
  };
  auto push_name = [&](const SyntaxNode& n) {
    if (auto t = n.child_token_of_kind(SyntaxKind::Name)) out.push_back(t->text());
  };
  // The root's own kind is not tested as a name or function, only its children are stacked. A
  // function definition passed as root is therefore walked in full, whereas one nested below it is
  // not entered.
  push_children(node.index(), node.kind() == SyntaxKind::VariableList, false);
  while (!stack.empty()) {
    // Copied before the pop, because the pushes below may reallocate the stack.
    const NameReadRoom::Pending top = stack.back();
    stack.pop_back();
    const SyntaxKind kind = tree.node_kind(top.node);
    if (kind == SyntaxKind::NameRef) {
      // Only a name directly under the variable list is skipped as a target. In `x = y` just y is
      // read, while a name reference deeper inside a target still counts as a read. The last child
      // pushed is popped first, so siblings come out in reverse order, and repeated names are
      // kept.
      push_children(top.node, false, !top.under_variable_list);
    } else if (kind == SyntaxKind::FunctionDefinition) {
      if (auto dotted = SyntaxNode(&tree, top.node).child_node_of_kind(SyntaxKind::DotAccess)) push_name(*dotted);
    } else {
      push_children(top.node, kind == SyntaxKind::VariableList, false);
    }
  }
  return out;
}

std::vector<std::string> names_read_in(const SyntaxNode& node) {
  const std::vector<std::string_view> views = name_views_read_in(node);
  return std::vector<std::string>(views.begin(), views.end());
}

}  // namespace orvane::engine::analysis::ir
