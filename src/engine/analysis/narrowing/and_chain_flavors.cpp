// The flavors an `and` chain's tests require together, kept in the one-slot flavor cell.
#include "engine/analysis/narrowing/flavor_conditions.hpp"
#include "platform/grow_stack.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;

namespace {

using FlavorCache = ConditionFactsCache<std::uint8_t>;

// The borrow count works as a run-time reader/writer lock on the slot: zero or more means readers
// may enter, negative means a write is in progress and the program stops. A hit needs the same
// scope, the same node index and a true polarity, so a slot filled for the same condition in
// another scope is a miss.
std::optional<std::uint8_t> cached_flavors(FlavorCache& cache, const syntax::SyntaxNode& node, ScopeIndex scope) {
  if (cache.borrow < 0) platform::invariant_stop("already mutably borrowed");
  ++cache.borrow;
  std::optional<std::uint8_t> hit;
  if (cache.entry && cache.entry->scope == scope && cache.entry->node == node.index() && cache.entry->polarity)
    hit = cache.entry->value;
  --cache.borrow;
  return hit;
}

// Writing needs the slot to itself, so even one open reader stops the program. The previous entry
// is overwritten whatever its key, since there is only one slot.
void store_flavors(FlavorCache& cache, const syntax::SyntaxNode& node, ScopeIndex scope, std::uint8_t value) {
  if (cache.borrow != 0) platform::invariant_stop("already borrowed");
  cache.borrow = -1;
  cache.entry = FlavorCache::Entry{scope, node.index(), true, value};
  cache.borrow = 0;
}

// An empty intersection counts as no set yet.
void fold(core::FlavorSet& accumulator, core::FlavorSet set) {
  // With bits 011 gathered, folding 110 leaves 010. With 001 gathered, folding 110 leaves nothing,
  // and the next set folded then replaces the empty one outright.
  accumulator = accumulator.empty() ? set : accumulator & set;
}

// A test that says nothing about flavors leaves the accumulator alone, which differs from folding
// in an empty set.
void fold_test(AnalysisContext& ctx, const AstExpr& test, ScopeIndex scope, core::FlavorSet& accumulator) {
  if (std::optional<core::FlavorSet> set = flavor_set_of_test(ctx, test, scope)) fold(accumulator, *set);
}

bool is_binary_and(const AstExpr& expr) {
  return expr.kind() == AstExpr::Kind::Binary && expr.node().binary_operator() == Operator::And;
}

}  // namespace

// Lua's `and` groups to the left, so `a and b and c` is `(a and b) and c`: the walk recurses into
// the left operand and folds the right one in afterwards as a single test. The accumulator is
// passed in and added to, not reset.
void and_chain_flavor_set(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope,
                          core::FlavorSet& accumulator) {
  const syntax::SyntaxNode node = condition.node();
  switch (condition.kind()) {
    case AstExpr::Kind::Grouped:
      if (std::optional<AstExpr> inner = node.first_child_expression())
        platform::grow_stack([&] { and_chain_flavor_set(ctx, *inner, scope, accumulator); });
      return;
    case AstExpr::Kind::Binary: {
      const std::optional<Operator> op = node.binary_operator();
      const std::vector<AstExpr> operands = node.child_expressions();
      if (op == Operator::And && operands.size() == 2) {
        // The slot holds the set of the left part alone and is assigned over the accumulator. It
        // is therefore consulted only while the accumulator is empty, as otherwise sets folded
        // earlier would be lost.
        const std::optional<std::uint8_t> cached =
            accumulator.empty() ? cached_flavors(ctx.narrowing_state.flavor_cache, operands[0].node(), scope)
                                : std::nullopt;
        if (cached) {
          accumulator = core::FlavorSet(*cached);
        } else {
          platform::grow_stack([&] { and_chain_flavor_set(ctx, operands[0], scope, accumulator); });
        }
        fold_test(ctx, operands[1], scope, accumulator);
        return;
      }
      // A recovered chain: the operator token is missing between `first` and an `and`.
      if (!op && operands.size() == 2 && is_binary_and(operands[1])) {
        // The left operand of the `and` is folded as a test of its own, after everything `first`
        // gives.
        const std::vector<AstExpr> inner = operands[1].node().child_expressions();
        if (inner.size() == 2) {
          platform::grow_stack([&] { and_chain_flavor_set(ctx, operands[0], scope, accumulator); });
          fold_test(ctx, inner[0], scope, accumulator);
          return;
        }
      }
      fold_test(ctx, condition, scope, accumulator);
      return;
    }
    default: fold_test(ctx, condition, scope, accumulator); return;
  }
}

// Storing each finished chain makes a longer one cheap: after `a and b` has been asked for, `a and
// b and c` in the same scope finds its left operand in the slot and folds in only `c`. The store
// comes after the walk, because the walk reads the same slot and the two borrows must not overlap.
core::FlavorSet cached_and_chain_flavor_set(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  FlavorCache& cache = ctx.narrowing_state.flavor_cache;
  if (std::optional<std::uint8_t> cached = cached_flavors(cache, condition.node(), scope))
    return core::FlavorSet(*cached);
  core::FlavorSet accumulator;
  and_chain_flavor_set(ctx, condition, scope, accumulator);
  store_flavors(cache, condition.node(), scope, accumulator.bits());
  return accumulator;
}

}  // namespace orvane::engine::analysis::narrowing
