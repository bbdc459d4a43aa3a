// Scope-fact lookups: the outward walk, the position-aware forms, the reassignment
// check and the bookkeeping of where facts start.
#include <gtest/gtest.h>

#include "engine/analysis/model/scope_facts.hpp"
#include "engine/analysis/support/fact_writer.hpp"

namespace orvane::engine::analysis::model {
namespace {

using testing::FactWriter;
using testing::path;
using testing::sym;

// root 0 <- function 1 <- block 2 <- inner block 3
struct Chain {
  ScopeList scopes;
  ScopeFacts facts;
  // The first scope keeps its default parent and ends the walk. Each loop step then appends a
  // scope whose parent is the one before it: parent 0 makes scope 1, and parent 2 makes scope 3.
  Chain() {
    scopes.emplace_back();
    for (std::uint64_t parent = 0; parent < 3; ++parent) scopes.emplace_back().parent = ScopeIndex(parent);
  }
  // Every call gives a writer over the same facts, so a test can add more after its first checks
  // and the earlier facts stay.
  FactWriter write() { return FactWriter(facts); }
};

const SymbolIndex X(1);
const SymbolIndex Y(2);

// The fact sits in scope 1. From scope 3 it is reached by way of 2, but from scope 0 it is not,
// because the walk goes only towards parents.
TEST(ScopeFactsTest, WalkFindsOuterFactsAndStopsAtTheRoot) {
  Chain c;
  c.write().non_nil(ScopeIndex(1), sym(X)).narrowed(ScopeIndex(1), sym(X), core::ValueType::string());
  EXPECT_TRUE(c.facts.find_flag_fact(c.facts.non_nil, c.scopes, X, ScopeIndex(3)));
  EXPECT_FALSE(c.facts.find_flag_fact(c.facts.non_nil, c.scopes, X, ScopeIndex(0)));
  // Fact kinds are kept apart: knowing that a symbol is non-nil does not make it truthy.
  EXPECT_FALSE(c.facts.find_flag_fact(c.facts.truthy, c.scopes, X, ScopeIndex(3)));
  // The lookup answers with a pointer that is null when nothing is found, so it is checked before
  // such a result is dereferenced.
  ASSERT_NE(c.facts.find_narrowed_type(c.scopes, X, ScopeIndex(3)), nullptr);
  EXPECT_EQ(*c.facts.find_narrowed_type(c.scopes, X, ScopeIndex(2)), core::ValueType::string());
  EXPECT_EQ(c.facts.find_narrowed_type(c.scopes, Y, ScopeIndex(3)), nullptr);
}

// The list holds scopes 0 to 3, so scope 9 has no entry. Facts recorded under its id are still
// found, but the walk ends there and never reaches Y's fact in the root.
TEST(ScopeFactsTest, ScopeIdPastTheListIsProbedOnce) {
  Chain c;
  c.write().falsy(ScopeIndex(9), X).falsy(ScopeIndex(0), Y);
  EXPECT_TRUE(c.facts.find_falsy(c.scopes, X, ScopeIndex(9)));
  EXPECT_FALSE(c.facts.find_falsy(c.scopes, Y, ScopeIndex(9)));  // no parent to walk to
  EXPECT_FALSE(c.facts.find_falsy(c.scopes, X, ScopeIndex::global(0)));
}

TEST(ScopeFactsTest, PositionAwareFormsIgnoreFactsThatStartLater) {
  Chain c;
  // The fact holds in block 2 from offset 50 on; an outer one in scope 1 holds throughout.
  c.write().non_nil(ScopeIndex(2), sym(X), 50).truthy(ScopeIndex(2), sym(Y), 50).non_nil(ScopeIndex(1), sym(Y));
  struct Case {
    SymbolIndex symbol;
    ScopeIndex scope;
    TextSize pos;
    bool non_nil;
  };
  // A start offset is inclusive: 49 is too early and 50 already counts. Walking in from scope 3
  // does not change that, so offset 10 still misses the fact. Y's fact in scope 1 was written
  // without an offset and holds at any position.
  const Case cases[] = {
      {X, ScopeIndex(2), 49, false}, {X, ScopeIndex(2), 50, true}, {X, ScopeIndex(3), 60, true},
      {X, ScopeIndex(3), 10, false}, {Y, ScopeIndex(2), 10, true},  // falls through to scope 1
  };
  for (const Case& k : cases)
    EXPECT_EQ(c.facts.non_nil_at(c.scopes, k.symbol, k.scope, k.pos), k.non_nil) << k.pos;
  EXPECT_FALSE(c.facts.truthy_at(c.scopes, Y, ScopeIndex(2), 49));
  EXPECT_TRUE(c.facts.truthy_at(c.scopes, Y, ScopeIndex(2), 51));
  EXPECT_TRUE(c.facts.fact_starts_after(ScopeIndex(2), ScopeFactKind::NonNil, sym(X), 49));
  // X has no truthy fact in this scope and so no recorded start. The answer is false even at
  // offset 0, which means a false result does not prove that the fact exists.
  EXPECT_FALSE(c.facts.fact_starts_after(ScopeIndex(2), ScopeFactKind::Truthy, sym(X), 0));
}

TEST(ScopeFactsTest, PathFactsAreIndependentOfTheirRoot) {
  Chain c;
  const std::vector<std::string> ab{"a", "b"};
  c.write()
      .non_nil(ScopeIndex(1), path(X, ab))
      .truthy(ScopeIndex(1), path(X, ab))
      .narrowed(ScopeIndex(1), path(X, ab), core::ValueType::number())
      .excluded(ScopeIndex(1), path(X, ab), core::ValueType::nil())
      .class_fact(ScopeIndex(1), path(X, ab), ExprId(7));
  EXPECT_TRUE(c.facts.path_non_nil(c.scopes, X, ab, ScopeIndex(3)));
  EXPECT_TRUE(c.facts.path_non_nil_at(c.scopes, X, ab, ScopeIndex(3), 0));
  // A path matches by its whole name list. A fact about a.b says nothing about a, nor, in the next
  // check, about the root symbol.
  EXPECT_FALSE(c.facts.path_non_nil(c.scopes, X, std::vector<std::string>{"a"}, ScopeIndex(3)));
  EXPECT_FALSE(c.facts.non_nil_at(c.scopes, X, ScopeIndex(3), 0));
  EXPECT_TRUE(c.facts.path_truthy(c.scopes, X, ab, ScopeIndex(2)));
  EXPECT_EQ(*c.facts.path_narrowed_type(c.scopes, X, ab, ScopeIndex(2)), core::ValueType::number());
  // The type written through excluded() is the one path_alt_type returns, separate from the
  // narrowed type of the same path.
  EXPECT_EQ(*c.facts.path_alt_type(c.scopes, X, ab, ScopeIndex(2)), core::ValueType::nil());
  EXPECT_EQ(c.facts.path_fact_lookup(c.scopes, X, ab, ScopeIndex(3)), ExprId(7));
  EXPECT_EQ(c.facts.path_fact_lookup(c.scopes, Y, ab, ScopeIndex(3)), std::nullopt);
}

// Non-nil and truthy facts on a path leave the answer false; a narrowed type on the same path
// turns it true. The last check shows that facts on the symbol itself do not count either.
TEST(ScopeFactsTest, LookupInChainCountsOnlyNarrowedPaths) {
  Chain c;
  c.write().non_nil(ScopeIndex(1), path(X, {"y"})).truthy(ScopeIndex(1), path(X, {"y"}));
  EXPECT_FALSE(c.facts.lookup_in_chain(ScopeIndex(1), X));
  c.write().narrowed(ScopeIndex(1), path(X, {"y"}), core::ValueType::string());
  EXPECT_TRUE(c.facts.lookup_in_chain(ScopeIndex(1), X));
  c.write().falsy(ScopeIndex(2), Y).type_fact(ScopeIndex(2), Y, core::ValueType::number());
  EXPECT_FALSE(c.facts.lookup_in_chain(ScopeIndex(2), Y));
}

// Whichever is met first on the outward walk decides. The reassignment in scope 1 hides the older
// fact in the root, but a query made from the root itself never passes the reassignment.
TEST(ScopeFactsTest, ReassignmentCancelsOuterFactsButNotNewerInnerOnes) {
  Chain c;
  c.write().non_nil(ScopeIndex(0), sym(X)).reassigned(ScopeIndex(1), X, 40);
  EXPECT_TRUE(c.facts.reassigned_since_facts(c.scopes, X, ScopeIndex(1)));
  EXPECT_TRUE(c.facts.reassigned_since_facts(c.scopes, X, ScopeIndex(3)));
  EXPECT_FALSE(c.facts.reassigned_since_facts(c.scopes, X, ScopeIndex(0)));
  EXPECT_FALSE(c.facts.reassigned_since_facts_at(c.scopes, X, ScopeIndex(3), 39));
  EXPECT_TRUE(c.facts.reassigned_since_facts_at(c.scopes, X, ScopeIndex(3), 40));
  // The symbol tested again in block 2, inside the reassigned region.
  c.write().truthy(ScopeIndex(2), sym(X));
  // From scope 3 the walk meets the new fact in scope 2 before the reassignment in scope 1. A walk
  // that starts in scope 1 never sees that fact, so there the reassignment still stands.
  EXPECT_FALSE(c.facts.reassigned_since_facts(c.scopes, X, ScopeIndex(3)));
  EXPECT_TRUE(c.facts.reassigned_since_facts(c.scopes, X, ScopeIndex(1)));
}

TEST(ScopeFactsTest, FactStartsRecordOnlyNewKeys) {
  Chain c;
  c.write().non_nil(ScopeIndex(2), sym(X));
  // The snapshot must be taken before the new facts are written: record_fact_starts gives an
  // offset to just those keys that are missing from it.
  const FactKeySet before = c.facts.collect_scope_fact_keys(ScopeIndex(2));
  EXPECT_EQ(before.size(), 1u);
  c.write().truthy(ScopeIndex(2), sym(X)).falsy(ScopeIndex(2), Y).type_fact(ScopeIndex(2), Y, core::ValueType::any());
  c.facts.record_fact_starts(ScopeIndex(2), before, 80);
  const auto& starts = c.facts.fact_starts.at(ScopeIndex(2));
  // Truthy X, falsy Y and the type fact for Y are new and start at 80. Non-nil X was in the
  // snapshot and gets no start.
  EXPECT_EQ(starts.size(), 3u);
  EXPECT_FALSE(starts.contains(FactKey{ScopeFactKind::NonNil, sym(X)}));
  EXPECT_EQ(starts.at(FactKey{ScopeFactKind::Truthy, sym(X)}), 80u);
  EXPECT_EQ(starts.at(FactKey{ScopeFactKind::TypeFact, sym(Y)}), 80u);
  // A statement that adds nothing creates no inner map.
  c.facts.record_fact_starts(ScopeIndex(1), c.facts.collect_scope_fact_keys(ScopeIndex(1)), 90);
  EXPECT_FALSE(c.facts.fact_starts.contains(ScopeIndex(1)));
}

// The two scopes name each other as parent, so a walk that waited for a scope without a parent
// would never end. It still has to visit both: the reassignment sits in scope 1 and is looked up
// from scope 0.
TEST(ScopeFactsTest, ParentLoopDoesNotHang) {
  ScopeList scopes;
  scopes.emplace_back().parent = ScopeIndex(1);
  scopes.emplace_back().parent = ScopeIndex(0);
  ScopeFacts facts;
  EXPECT_FALSE(facts.find_falsy(scopes, X, ScopeIndex(0)));
  facts.reassignments[ScopeIndex(1)][X] = 3;
  EXPECT_TRUE(facts.reassigned_since_facts(scopes, X, ScopeIndex(0)));
}

}  // namespace
}  // namespace orvane::engine::analysis::model
