// Scope flavor facts: recorded per scope in position order, answered along the scope chain.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using core::FlavorSet;
using Facts = IdMap<ScopeIndex, std::vector<FlavorGuard>>;

// Positions arrive as 30, 10, 20 and 20, so a plain append would fail the comparison. The second
// fact at 20 replaces the first: classic_era gives way to forever, and the two sets are not
// merged.
TEST(FlavorFacts, RecordKeepsOnePositionSortedEntry) {
  Facts facts;
  const ScopeIndex s(3);
  record_flavor_fact(facts, s, 30, FlavorSet::retail());
  record_flavor_fact(facts, s, 10, FlavorSet::classic());
  record_flavor_fact(facts, s, 20, FlavorSet::classic_era());
  record_flavor_fact(facts, s, 20, FlavorSet::forever());
  const std::vector<FlavorGuard> expected = {
      {10, FlavorSet::classic()}, {20, FlavorSet::forever()}, {30, FlavorSet::retail()}};
  EXPECT_EQ(facts.at(s), expected);
}

// A query takes the last entry at or before its position in its own scope and goes to the parent
// only if there is none. Position 59 in inner gives the entry at 40, while 39 lies before both
// inner entries and gets outer's entry at 5. Position 4 lies before that one too, so nothing
// answers.
TEST(FlavorFacts, AnswerWalksOutThroughParents) {
  testing::ContextBuilder b;
  const ScopeIndex outer = b.scope(b.root());
  const ScopeIndex inner = b.scope(outer);
  Facts facts;
  record_flavor_fact(facts, outer, 5, FlavorSet::classic());
  record_flavor_fact(facts, inner, 40, FlavorSet::retail());
  // An empty set has to stay distinct from no answer: at 70 the result is this set, not
  // std::nullopt and not the classic of the outer scope.
  record_flavor_fact(facts, inner, 60, FlavorSet::none());
  // This index names a store scope that the builder did not create; its facts are still found
  // under its own key in the map.
  const ScopeIndex shared(core::GLOBAL_ID_BASE + 2);
  record_flavor_fact(facts, shared, 0, FlavorSet::forever());

  struct Case {
    const char* name;
    ScopeIndex scope;
    TextSize position;
    std::optional<FlavorSet> expected;
  };
  const std::vector<Case> cases = {
      {"a position equal to an entry's is covered", inner, 40, FlavorSet::retail()},
      {"the latest entry at or before wins", inner, 59, FlavorSet::retail()},
      {"an empty set is an answer", inner, 70, FlavorSet::none()},
      {"before every entry falls to the parent", inner, 39, FlavorSet::classic()},
      {"before the parent's too: none", inner, 4, std::nullopt},
      {"the root has no facts", b.root(), 100, std::nullopt},
      {"a store scope is probed", shared, 9, FlavorSet::forever()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(flavor_set_at(facts, b.ctx(), c.scope, c.position), c.expected) << c.name;
  }
}

TEST(FlavorFacts, StoreScopeIsNotWalkedOutOf) {
  testing::ContextBuilder b;
  Facts facts;
  record_flavor_fact(facts, b.root(), 0, FlavorSet::classic());
  // Without facts of its own, a store scope answers nothing, even where the file's root has one.
  EXPECT_EQ(flavor_set_at(facts, b.ctx(), ScopeIndex(core::GLOBAL_ID_BASE + 7), 50), std::nullopt);
  EXPECT_EQ(flavor_set_at(facts, b.ctx(), b.root(), 50), FlavorSet::classic());
  EXPECT_EQ(flavor_set_at(Facts{}, b.ctx(), b.root(), 50), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
