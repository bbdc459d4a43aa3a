// The one-slot condition cells: keys, replacement, borrow stops, the chain splitter
// and the duplicate-free appends.
#include <gtest/gtest.h>

#include "call_targets_helpers.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/condition_cache.hpp"
#include "fact_view.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::narrowing {
namespace {

using core::ValueType;
using testing::build_narrowed;
using testing::expr_at;
using testing::expr_texts;
using testing::NarrowBuilt;

// Builds contexts that differ in one field only; the bits just have to be unequal for the
// comparisons to tell two contexts apart.
SecretContext with_restrictions(std::uint8_t bits) {
  SecretContext c;
  c.inactive_restrictions = bits;
  return c;
}

TEST(ConditionCell, KeyIsScopeNodeAndPolarity) {
  NarrowBuilt b = build_narrowed("if a or b then end\nif c then end\n");
  const syntax::SyntaxNode first = expr_at(b, "a or b")->node();
  const syntax::SyntaxNode second = expr_at(b, "c then")->node();
  const ScopeIndex scope = b.scope_at("if a");
  // A child of the first scope: entries are matched by the exact scope and are not inherited by
  // the scopes inside it.
  const ScopeIndex other_scope = b.ctx.open_scope(scope);

  const SharedFacts<SecretContext> stored = std::make_shared<const SecretContext>(with_restrictions(1));
  store_condition_facts(b.ctx, first, scope, true, stored);
  // A hit hands out the stored context itself, not a copy.
  EXPECT_EQ(cached_condition_facts(b.ctx, first, scope, true), stored);
  // The misses change one part of the key at a time, so each part is shown to matter by itself.
  EXPECT_EQ(cached_condition_facts(b.ctx, first, scope, false), nullptr);
  EXPECT_EQ(cached_condition_facts(b.ctx, first, other_scope, true), nullptr);
  EXPECT_EQ(cached_condition_facts(b.ctx, second, scope, true), nullptr);

  // A store under another key replaces the entry; readers keep what they were handed.
  const SharedFacts<SecretContext> held = cached_condition_facts(b.ctx, first, scope, true);
  // The cell has a single slot, so this store pushes out the entry for `first`. The pointer in
  // `held` shares ownership and keeps the old context alive and unchanged.
  store_condition_facts(b.ctx, second, scope, false, std::make_shared<const SecretContext>(with_restrictions(2)));
  EXPECT_EQ(cached_condition_facts(b.ctx, first, scope, true), nullptr);
  const SharedFacts<SecretContext> second_hit = cached_condition_facts(b.ctx, second, scope, false);
  ASSERT_TRUE(second_hit);
  EXPECT_EQ(*second_hit, with_restrictions(2));
  EXPECT_EQ(*held, with_restrictions(1));
  // A null store keeps an empty context: a stored key always answers.
  store_condition_facts(b.ctx, first, scope, true, nullptr);
  const SharedFacts<SecretContext> empty_hit = cached_condition_facts(b.ctx, first, scope, true);
  // Separates a hit with nothing in it from a miss: callers see null only when the key is not
  // stored.
  ASSERT_TRUE(empty_hit);
  EXPECT_TRUE(empty_hit->empty());
  // Every lookup and store has to give its borrow back; a count left over would stop the next use
  // of the cell.
  EXPECT_EQ(b.ctx.narrowing_state.secret_context_cell.borrow, 0);
}

TEST(ConditionCell, ReentrantUseStops) {
  ConditionFactsCache<SharedFacts<std::vector<ConditionFact>>> cell;
  const ScopeIndex scope(0);
  // Minus one stands for an exclusive borrow, under which not even a lookup may go on. A positive
  // count stands for readers and rules out a store.
  cell.borrow = -1;
  try {
    cell_lookup(cell, scope, 1, true);
    // Reached only if the call did not throw. The try block is used because the message is
    // compared too, and it differs between the two directions.
    ADD_FAILURE() << "a lookup of an exclusively borrowed cell went on";
  } catch (const platform::InvariantError& e) {
    EXPECT_EQ(e.message(), "already mutably borrowed");
  }
  cell.borrow = 1;
  try {
    cell_store(cell, scope, 1, true, std::vector<ConditionFact>{});
    ADD_FAILURE() << "a store into a borrowed cell went on";
  } catch (const platform::InvariantError& e) {
    EXPECT_EQ(e.message(), "already borrowed");
  }
  // The borrow is checked before the slot is touched, so a refused store leaves no half-written
  // entry.
  EXPECT_FALSE(cell.entry.has_value());
}

TEST(CachedChainFacts, SplitsFromTheLongestCachedLeftPart) {
  // `or` groups to the left, so `a or b or c` is `(a or b) or c` and its left child `a or b` is
  // itself a chain that may have been cached earlier.
  NarrowBuilt b = build_narrowed("local v = a or b or c\nlocal w = (a or b)\nlocal u = a and b\n");
  const ScopeIndex scope = b.scope_at("local v");
  const syntax::AstExpr chain = *expr_at(b, "a or b or c");
  const syntax::AstExpr grouped = *expr_at(b, "(a or b)");
  const syntax::AstExpr conjunction = *expr_at(b, "a and b");
  // Has nothing to do with the source text; it only needs to be recognisable when it comes back
  // out of the cell.
  const PathFact cached_fact{{"x"}, SymbolIndex(0), CondFactKind::NonNil, {}};

  ConditionFactsCache<SharedFacts<std::vector<PathFact>>> cell;
  {
    // With an empty cell nothing is shared and the whole chain is taken apart, operands in source
    // order.
    auto [cached, operands] = cached_chain_facts(b.ctx, cell, chain, syntax::Operator::Or, scope, false);
    EXPECT_EQ(cached, nullptr);
    EXPECT_EQ(expr_texts(operands), (std::vector<std::string>{"a", "b", "c"}));
  }
  {
    // Parentheses around a chain are looked through, so grouping does not hide the operands.
    auto [cached, operands] = cached_chain_facts(b.ctx, cell, grouped, syntax::Operator::Or, scope, false);
    EXPECT_EQ(expr_texts(operands), (std::vector<std::string>{"a", "b"}));
  }
  {
    // Only the operator asked for is split. A chain of the other operator comes back as one
    // operand, so the caller always gets at least the expression itself.
    auto [cached, operands] = cached_chain_facts(b.ctx, cell, conjunction, syntax::Operator::Or, scope, false);
    EXPECT_EQ(expr_texts(operands), (std::vector<std::string>{"a and b"}));
  }
  // The left part `a or b` of the chain is cached: only `c` remains.
  const syntax::AstExpr left = chain.node().child_expressions().front();
  // Stores under the index of the left child's node, the same key the splitter tries while it
  // walks down the left side.
  cell_store(cell, scope, left.node().index(), false, std::vector<PathFact>{cached_fact});
  {
    // The caller gets the facts of the prefix and has only the remaining operands to work through,
    // here 1 of 3.
    auto [cached, operands] = cached_chain_facts(b.ctx, cell, chain, syntax::Operator::Or, scope, false);
    ASSERT_TRUE(cached);
    EXPECT_EQ(*cached, std::vector<PathFact>{cached_fact});
    EXPECT_EQ(expr_texts(operands), std::vector<std::string>{"c"});
  }
  {  // The other polarity finds nothing cached.
    auto [cached, operands] = cached_chain_facts(b.ctx, cell, chain, syntax::Operator::Or, scope, true);
    EXPECT_EQ(cached, nullptr);
    EXPECT_EQ(operands.size(), 3u);
  }

  // One entry of this cell holds two lists, the symbol facts and the path facts, so a prefix is
  // either known with both or not at all.
  ConditionFactsCache<SharedFacts<ChainFacts>> guard_cell;
  const ChainFacts both{{ConditionFact{SymbolIndex(1), CondFactKind::Truthy, {}}}, {cached_fact}};
  store_guard_chain_facts(guard_cell, left.node(), scope, true, both);
  // The key again names the left part while the lookup passes the whole chain, as with the plain
  // cell.
  auto [cached, operands] = cached_guard_chain_facts(b.ctx, guard_cell, chain, syntax::Operator::Or, scope, true);
  ASSERT_TRUE(cached);
  EXPECT_EQ(*cached, both);
  // Both lookups of the same entry share one list.
  EXPECT_EQ(cached_guard_chain_facts(b.ctx, guard_cell, chain, syntax::Operator::Or, scope, true).first, cached);
  EXPECT_EQ(expr_texts(operands), std::vector<std::string>{"c"});
}

// A fact counts as present only if symbol, kind and type all match. Of the six appends the second
// and the last are repeats, which leaves truthy, non-nil, string and number.
TEST(UniqueAppends, EqualFactsOnceTypedFactsByType) {
  const SymbolIndex x(3);
  std::vector<ConditionFact> symbols;
  push_type_fact_unique(symbols, {x, CondFactKind::Truthy, {}});
  push_type_fact_unique(symbols, {x, CondFactKind::Truthy, {}});
  push_type_fact_unique(symbols, {x, CondFactKind::NonNil, {}});
  push_type_fact_unique(symbols, {x, CondFactKind::TypeIs, ValueType::string()});
  push_type_fact_unique(symbols, {x, CondFactKind::TypeIs, ValueType::number()});
  push_type_fact_unique(symbols, {x, CondFactKind::TypeIs, ValueType::string()});
  EXPECT_EQ(symbols.size(), 4u);

  std::vector<PathFact> paths;
  // For paths the field names belong to the comparison as well: {"a"} and {"a", "b"} are different
  // facts. Of five appends only the second is a repeat, so 4 remain.
  push_path_fact_unique(paths, {{"a", "b"}, x, CondFactKind::NonNil, {}});
  push_path_fact_unique(paths, {{"a", "b"}, x, CondFactKind::NonNil, {}});
  push_path_fact_unique(paths, {{"a"}, x, CondFactKind::NonNil, {}});
  push_path_fact_unique(paths, {{"a", "b"}, x, CondFactKind::TypeIs, ValueType::table()});
  push_path_fact_unique(paths, {{"a", "b"}, x, CondFactKind::TypeIs, ValueType::function()});
  EXPECT_EQ(paths.size(), 4u);
}

}  // namespace
}  // namespace orvane::engine::analysis::narrowing
