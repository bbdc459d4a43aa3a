// The condition cells' entry points: the secret-context cell, the chain splitter that
// starts from the longest cached left part, and the duplicate-free appends.
#include <algorithm>

#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/condition_cache.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {

// One step of taking a chain apart: operands are collected right to left; the answer
// is the expression to look at next.
std::optional<AstExpr> chain_step(const AstExpr& e, syntax::Operator op, std::vector<AstExpr>& operands) {
  // For `(a and b) and c` with op `and`, the steps push c, open the group, push b, then push a and
  // end. Only the left side is followed, so a right operand that is itself a chain in parentheses
  // stays one operand.
  const SyntaxNode node = e.node();
  if (e.kind() == AstExpr::Kind::Grouped) return node.first_child_expression();
  if (e.kind() == AstExpr::Kind::Binary) {
    const std::optional<syntax::Operator> own = node.binary_operator();
    const std::vector<AstExpr> parts = node.child_expressions();
    if (own == op) {
      // A node of the chain's operator without exactly two operands ends the walk and adds nothing
      // to the list.
      if (parts.size() != 2) return std::nullopt;
      operands.push_back(parts[1]);
      return parts[0];
    }
    // A binary node with no operator of its own whose right side is a chain node is read as one
    // longer chain: a beside `b and c` pushes c, then b, and goes on with a, the same
    // right-to-left order as above.
    if (!own && parts.size() == 2 && parts[1].kind() == AstExpr::Kind::Binary &&
        parts[1].node().binary_operator() == op) {
      const std::vector<AstExpr> inner = parts[1].node().child_expressions();
      if (inner.size() == 2) {
        operands.push_back(inner[1]);
        operands.push_back(inner[0]);
        return parts[0];
      }
    }
  }
  // Whatever cannot be split further is the leftmost operand, and the empty answer stops the
  // caller's loop.
  operands.push_back(e);
  return std::nullopt;
}

// The first result covers the longest stored left part and is null when none was found; the second
// holds the operands still to be worked out. If `a and b` is stored, `a and b and c` gives its
// facts and [c]; with nothing stored it gives null and [a, b, c].
template <class V>
std::pair<SharedFacts<V>, std::vector<AstExpr>> split_cached_chain(ConditionFactsCache<SharedFacts<V>>& cache,
                                                                   const AstExpr& condition, syntax::Operator op,
                                                                   ScopeIndex scope, bool polarity) {
  std::optional<AstExpr> current = condition;
  std::vector<AstExpr> operands;
  SharedFacts<V> cached;
  while (current) {
    // The lookup comes before the split, so a stored whole condition returns with no operands
    // left. A null entry counts as a miss here.
    if (SharedFacts<V> hit = cell_lookup(cache, scope, current->node().index(), polarity)) {
      cached = std::move(hit);
      break;
    }
    current = chain_step(*current, op, operands);
  }
  // Operands were gathered from the right; callers get them in source order, ready to be applied
  // on top of the cached part.
  std::reverse(operands.begin(), operands.end());
  return {std::move(cached), std::move(operands)};
}

}  // namespace

SharedFacts<SecretContext> cached_condition_facts(AnalysisContext& ctx, const SyntaxNode& condition, ScopeIndex scope,
                                                  bool polarity) {
  return cell_lookup(ctx.narrowing_state.secret_context_cell, scope, condition.index(), polarity);
}

void store_condition_facts(AnalysisContext& ctx, const SyntaxNode& condition, ScopeIndex scope, bool polarity,
                           SharedFacts<SecretContext> facts) {
  // Null becomes an empty context, so what is stored is a real object even for a condition without
  // facts.
  if (!facts) facts = std::make_shared<const SecretContext>();
  cell_store(ctx.narrowing_state.secret_context_cell, scope, condition.index(), polarity, std::move(facts));
}

std::pair<SharedFacts<std::vector<PathFact>>, std::vector<AstExpr>> cached_chain_facts(
    AnalysisContext&, ConditionFactsCache<SharedFacts<std::vector<PathFact>>>& cache, const AstExpr& condition,
    syntax::Operator chain_op, ScopeIndex scope, bool polarity) {
  return split_cached_chain(cache, condition, chain_op, scope, polarity);
}

std::pair<SharedFacts<ChainFacts>, std::vector<AstExpr>> cached_guard_chain_facts(
    AnalysisContext&, ConditionFactsCache<SharedFacts<ChainFacts>>& cache, const AstExpr& condition,
    syntax::Operator chain_op, ScopeIndex scope, bool polarity) {
  return split_cached_chain(cache, condition, chain_op, scope, polarity);
}

void store_guard_chain_facts(ConditionFactsCache<SharedFacts<ChainFacts>>& cache, const SyntaxNode& condition,
                             ScopeIndex scope, bool polarity, ChainFacts facts) {
  cell_store(cache, scope, condition.index(), polarity, std::move(facts));
}

// Keeps the first of equal facts and the order of insertion. The search is linear, so the cost of
// an append grows with the list.
void push_path_fact_unique(std::vector<PathFact>& list, PathFact fact) {
  if (std::find(list.begin(), list.end(), fact) != list.end()) return;
  list.push_back(std::move(fact));
}

void push_type_fact_unique(std::vector<ConditionFact>& list, ConditionFact fact) {
  if (std::find(list.begin(), list.end(), fact) != list.end()) return;
  list.push_back(std::move(fact));
}

}  // namespace orvane::engine::analysis::narrowing
