// Guarded field offsets: the field names conditions test, and the facts an `and` or a
// `not v or` hands to its right side.
#include "engine/diagnostics/field_guards.hpp"
#include "engine/diagnostics/shared_node_order.hpp"

#include <algorithm>
#include <unordered_map>

#include "platform/grow_stack.hpp"
#include "syntax/ast.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

using syntax::Operator;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Calls are left out: a condition on `a.f()` tests the call's result, not the field.
bool is_variable(SyntaxKind k) {
  return k == SyntaxKind::NameRef || k == SyntaxKind::DotAccess || k == SyntaxKind::BracketAccess;
}

// Tokens such as `(` and `not` are skipped. An unfinished expression with no operand gives
// nullopt, which callers have to expect.
std::optional<SyntaxNode> first_expression_child(const SyntaxNode& node) {
  for (const syntax::SyntaxElement child : node.children())
    if (child.is_node() && syntax::AstExpr::cast(child.as_node())) return child.as_node();
  return std::nullopt;
}

// `((a.b))` becomes `a.b`. An empty grouping is returned as it is and then matches no expression
// kind that the callers handle.
SyntaxNode unwrap_groups(SyntaxNode node) {
  while (node.kind() == SyntaxKind::GroupedExpression) {
    const std::optional<SyntaxNode> inner = first_expression_child(node);
    if (!inner) break;
    node = *inner;
  }
  return node;
}

std::vector<std::string> path_of(const SyntaxNode& node) {
  std::vector<std::string> path;
  node.static_path_segments(path);
  return path;
}

// The nearest ancestor that is not a grouping.
std::optional<SyntaxNode> ungrouped_parent(const SyntaxNode& node) {
  std::optional<SyntaxNode> p = node.parent();
  while (p && p->kind() == SyntaxKind::GroupedExpression) p = p->parent();
  return p;
}

// These are the operators whose operands collect_guarded_accesses enters by itself, so a test
// directly below one must not be started a second time. Comparisons are absent because their
// operands are not entered.
bool is_logic_or_not(const SyntaxNode& node) {
  if (node.kind() == SyntaxKind::UnaryExpression) return node.unary_operator() == Operator::Not;
  if (node.kind() == SyntaxKind::BinaryExpression) {
    const std::optional<Operator> op = node.binary_operator();
    return op == Operator::And || op == Operator::Or;
  }
  return false;
}

// A bare `and`, `or`, `==`, `~=` or `not` that no condition or outer logic covers.
bool is_free_test(const SyntaxNode& node) {
  if (node.kind() == SyntaxKind::BinaryExpression) {
    const std::optional<Operator> op = node.binary_operator();
    if (op != Operator::And && op != Operator::Or && op != Operator::Equal && op != Operator::NotEqual) return false;
  } else if (node.kind() != SyntaxKind::UnaryExpression || node.unary_operator() != Operator::Not) {
    return false;
  }
  // Groupings are skipped so that the `and` in `(a and b) or c` sees the `or`, which already
  // covers it.
  const std::optional<SyntaxNode> parent = ungrouped_parent(node);
  if (!parent) return true;
  if (is_logic_or_not(*parent)) return false;
  // guarded_field_offsets collects conditions from their loop or branch, with in_condition set;
  // starting again here would repeat that work.
  return parent->kind() != SyntaxKind::RepeatUntilLoop && parent->kind() != SyntaxKind::Condition;
}

}  // namespace

// The lengths keep the segment borders: {"ab", "c"} gives `2:ab1:c` and {"a", "bc"} gives
// `1:a2:bc`, which would both be `abc` without them.
std::string FactList::key(const std::vector<std::string>& path) {
  std::string out;
  for (const std::string& segment : path) {
    out += std::to_string(segment.size());
    out += ':';
    out += segment;
  }
  return out;
}

void FactList::merge(FactList&& other) {
  // After the swap the larger set is the target, so only the smaller one's keys move. Keys present
  // in both stay behind in `other`, whose content callers must no longer use.
  if (other.keys_.size() > keys_.size()) keys_.swap(other.keys_);
  keys_.merge(other.keys_);
}

// Looks at direct tokens only; the receiver is a child node, so its separators are not seen. For
// `a.b.c` starting at offset 0 the outer access gives 4, the start of `c`. An access with no name
// after the separator gives nullopt.
std::optional<std::uint32_t> field_name_offset(const SyntaxNode& access) {
  bool after_separator = false;
  for (const syntax::SyntaxElement child : access.children()) {
    if (!child.is_token()) continue;
    const SyntaxKind k = child.kind();
    if (!after_separator) {
      after_separator = k == SyntaxKind::Dot || k == SyntaxKind::Colon;
    } else if (k == SyntaxKind::Name) {
      return child.as_token().text_range().start;
    }
  }
  return std::nullopt;
}

void mark_tested_access(const SyntaxNode& var, GuardedOffsets& guarded, FactList& facts) {
  // A call in the prefix may return another value each time, so the test says nothing about a
  // later read of the same text.
  if (var.prefix_contains_call()) return;
  const std::vector<std::string> path = path_of(var);
  // A bare name has no field to guard.
  if (path.size() < 2) return;
  for (const SyntaxNode inner : var.descendant_nodes()) {
    if (inner.kind() != SyntaxKind::DotAccess && inner.kind() != SyntaxKind::MethodCall) continue;
    if (const std::optional<std::uint32_t> offset = field_name_offset(inner)) guarded.insert(*offset);
  }
  // If `a.b.c` could be read, `a.b` held a value too, so both become facts. The loop starts at 2
  // because a fact needs at least one field.
  for (std::size_t n = 2; n <= path.size(); ++n) facts.add(std::vector<std::string>(path.begin(), path.begin() + n));
}

void mark_accesses_in_regions(const syntax::SyntaxTree& tree, const GuardRegions& regions, GuardedOffsets& guarded) {
  if (regions.empty()) return;
  constexpr std::uint32_t NONE = 0xFFFFFFFFu;
  // The regions of each root, chained in list order (a lookup only: its order is never read).
  std::unordered_map<std::uint32_t, std::uint32_t> first_at;
  std::vector<std::uint32_t> next_at(regions.size(), NONE);
  // Going backwards leaves the lowest index in first_at. If regions 0 and 2 share a root, 2 is
  // entered first, then next_at[0] becomes 2 and first_at becomes 0, giving the chain 0, 2, NONE.
  for (std::size_t i = regions.size(); i-- > 0;) {
    const auto [it, fresh] = first_at.try_emplace(regions[i].root, static_cast<std::uint32_t>(i));
    if (!fresh) {
      next_at[i] = it->second;
      it->second = static_cast<std::uint32_t>(i);
    }
  }
  // The regions holding a node, innermost first, as links up a shared list.
  struct Link {
    const FactList* facts;
    std::uint32_t up;
  };
  // Entries are only appended and are referred to by index, so growth of the vector does not
  // disturb the chains held on the stack.
  std::vector<Link> links;
  struct Entry {
    std::uint32_t node;
    std::uint32_t chain;
  };
  std::vector<Entry> stack;
  std::vector<bool> walked(regions.size(), false);
  std::vector<std::string> path;
  const auto& children = tree.children();
  // An enclosing region listed before the ones it holds spares them a walk of their own. The list
  // order affects only the amount of work: a region walked early is walked again, with both fact
  // lists, from the later outer one.
  for (std::size_t r = 0; r < regions.size(); ++r) {
    // A region met inside an earlier one's walk was marked there.
    if (walked[r]) continue;
    stack.push_back({regions[r].root, NONE});
    while (!stack.empty()) {
      const auto [node, outer] = stack.back();
      stack.pop_back();
      std::uint32_t chain = outer;
      if (const auto it = first_at.find(node); it != first_at.end()) {
        // Several regions on one root are stacked, each link pointing up to the one before, so the
        // facts of all of them apply below this node.
        for (std::uint32_t i = it->second; i != NONE; i = next_at[i]) {
          walked[i] = true;
          links.push_back({&regions[i].facts, chain});
          chain = static_cast<std::uint32_t>(links.size() - 1);
        }
      }
      const SyntaxNode current(&tree, node);
      const SyntaxKind k = current.kind();
      if (k == SyntaxKind::DotAccess || k == SyntaxKind::MethodCall) {
        path.clear();
        current.static_path_segments(path);
        if (path.size() >= 2) {
          const std::string key = FactList::key(path);
          // The search goes from the innermost region outwards and stops at the first match, as
          // one fact is enough to guard the name.
          for (std::uint32_t c = chain; c != NONE; c = links[c].up) {
            if (!links[c].facts->contains_key(key)) continue;
            if (const std::optional<std::uint32_t> offset = field_name_offset(current)) guarded.insert(*offset);
            break;
          }
        }
      }
      // Children in reverse, so that they are taken in source order.
      const syntax::NodeRecord& record = tree.node_record(node);
      for (std::uint32_t i = record.children_len; i-- > 0;) {
        const syntax::ChildEntry entry = children[record.children_start + i];
        // Each child carries the chain of its parent, so a region ends with its subtree and
        // nothing has to be removed on the way back up.
        if (!entry.is_token()) stack.push_back({entry.index(), chain});
      }
    }
  }
}

void collect_guarded_accesses(const SyntaxNode& expr, bool in_condition, GuardedOffsets& guarded, FactList& facts,
                              GuardRegions& regions) {
  const SyntaxNode e = unwrap_groups(expr);
  if (is_variable(e.kind())) {
    // Outside a condition a lone variable is a plain read and no test, so it neither marks nor
    // adds facts.
    if (in_condition) mark_tested_access(e, guarded, facts);
    return;
  }
  if (e.kind() == SyntaxKind::UnaryExpression) {
    if (e.unary_operator() != Operator::Not) return;
    const std::optional<SyntaxNode> operand = first_expression_child(e);
    // `not a.b` tests `b`, so its name is marked, but where the whole expression is true `a.b`
    // holds no value; its facts must not reach the caller.
    FactList dropped;
    if (operand) platform::grow_stack([&] { collect_guarded_accesses(*operand, true, guarded, dropped, regions); });
    return;
  }
  if (e.kind() != SyntaxKind::BinaryExpression) return;
  const std::vector<syntax::AstExpr> operands = e.child_expressions();
  if (operands.empty()) return;
  const SyntaxNode left = operands[0].node();
  const std::optional<SyntaxNode> right =
      operands.size() > 1 ? std::optional<SyntaxNode>(operands[1].node()) : std::nullopt;
  const std::optional<Operator> op = e.binary_operator();
  if (op == Operator::Equal || op == Operator::NotEqual) {
    // A comparison counts as a test in any position, so in_condition is not asked. Operands that
    // are not plain variables are not entered.
    for (const syntax::AstExpr& operand : operands) {
      const SyntaxNode v = unwrap_groups(operand.node());
      if (is_variable(v.kind())) mark_tested_access(v, guarded, facts);
    }
  } else if (op == Operator::And) {
    // The left side gets a list of its own, because only its facts, and not those already in
    // `facts`, come from this `and`.
    FactList left_facts;
    // An `and` tests its left side wherever it stands, hence `true`; the right side is merely the
    // result and keeps the caller's in_condition.
    platform::grow_stack([&] { collect_guarded_accesses(left, true, guarded, left_facts, regions); });
    FactList right_facts;
    if (right) {
      // A copy: the left facts also join the whole expression's.
      if (!left_facts.empty()) regions.push_back(GuardRegion{right->index(), left_facts});
      platform::grow_stack([&] { collect_guarded_accesses(*right, in_condition, guarded, right_facts, regions); });
    }
    // A true `and` means that both sides were true, so the caller receives the facts of both.
    facts.merge(std::move(right_facts));
    facts.merge(std::move(left_facts));
  } else if (op == Operator::Or) {
    // The right side of `or` runs only when the left is falsy. In `not a.b or a.b.c` that means
    // `a.b` is truthy, so it becomes a fact for the right side.
    FactList given;
    const SyntaxNode l = unwrap_groups(left);
    if (l.kind() == SyntaxKind::UnaryExpression && l.unary_operator() == Operator::Not) {
      if (const std::optional<SyntaxNode> operand = first_expression_child(l)) {
        const SyntaxNode v = unwrap_groups(*operand);
        if (is_variable(v.kind()) && !v.prefix_contains_call()) {
          std::vector<std::string> path = path_of(v);
          if (path.size() >= 2) given.add(path);
        }
      }
    }
    // A true `or` does not tell which side held, so the facts of both sides are dropped while
    // their marked names stay.
    FactList dropped;
    platform::grow_stack([&] { collect_guarded_accesses(left, true, guarded, dropped, regions); });
    if (right) {
      if (!given.empty()) regions.push_back(GuardRegion{right->index(), std::move(given)});
      FactList dropped_right;
      // Passed `true` whatever the caller's in_condition, so in `x = a.b or c.d` both `b` and `d`
      // are marked.
      platform::grow_stack([&] { collect_guarded_accesses(*right, true, guarded, dropped_right, regions); });
    }
  }
}

GuardedOffsets guarded_field_offsets(const syntax::SyntaxTree& tree) {
  GuardedOffsets guarded;
  // Marked after the listing, in one walk: nested guards would otherwise each walk their
  // blocks again.
  GuardRegions regions;
  // The local shared_ptr keeps the node order alive for the whole loop.
  const std::shared_ptr<const NodeOrder> preorder = nodes_in_preorder(tree);
  for (const OrderedNode& ordered : *preorder) {
    const SyntaxNode node(&tree, ordered.index);
    const SyntaxKind k = ordered.kind;
    if (k == SyntaxKind::WhileLoop || k == SyntaxKind::IfBranch) {
      const std::optional<syntax::AstExpr> condition = node.condition_expression();
      if (!condition) continue;
      FactList facts;
      collect_guarded_accesses(condition->node(), true, guarded, facts, regions);
      if (facts.empty()) continue;
      // The facts hold only where the condition was true, so they guard the block and not the
      // nodes after it.
      if (const std::optional<SyntaxNode> block = node.child_node_of_kind(SyntaxKind::Block))
        regions.push_back(GuardRegion{block->index(), std::move(facts)});
    } else if (k == SyntaxKind::RepeatUntilLoop) {
      // The body runs before the condition is tested, so the facts guard nothing in it; only the
      // tested names and the inner regions are kept.
      FactList dropped;
      if (const std::optional<SyntaxNode> condition = first_expression_child(node))
        collect_guarded_accesses(*condition, true, guarded, dropped, regions);
    } else if (is_free_test(node)) {
      // No block depends on this test, so its facts go unused, but the right sides of its
      // `and`/`or` are still recorded as regions.
      FactList dropped;
      collect_guarded_accesses(node, false, guarded, dropped, regions);
    }
  }
  mark_accesses_in_regions(tree, regions, guarded);
  return guarded;
}

}  // namespace orvane::engine::diagnostics
