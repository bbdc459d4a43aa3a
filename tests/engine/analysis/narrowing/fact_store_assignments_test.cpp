// Assignments to field paths: the value a path holds per scope, the change stamps of the
// enclosing scopes, and the reset of a variable's paths when it is reassigned.
#include <gtest/gtest.h>

#include "engine/analysis/narrowing/fact_store.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

namespace nw = narrowing;

// Follows what a write does to the facts kept for field paths. Recording an assignment stores the
// new value in the assigning scope, drops that scope's flags for the path and stamps the enclosing
// scopes; reassigning the root variable instead gives its known paths an Unknown value in one
// scope. Three tests call these functions directly on a built context, and one lets the build
// trigger the reset from source. The nested source supplies three scope levels, so a test can tell
// the assigning scope from those around it.
constexpr std::string_view NESTED = R"(local t = {}
if a then
  local outer = 1
  if b then
    local inner = 1
  end
end
)";

// Looks up with find, so a check never creates an entry for a scope; a scope without one simply
// counts as not holding the target.
template <class Map>
bool holds_assignment(const Map& map, ScopeIndex scope, const FactTarget& target) {
  const auto it = map.find(scope);
  return it != map.end() && it->second.contains(target);
}

// Gives nullopt when either the scope or the target is missing, which keeps an absent stamp
// distinct from a stamp of 0.
std::optional<std::uint64_t> stamp_of(const AnalysisContext& ctx, ScopeIndex scope, const FactTarget& target) {
  const auto& stamps = ctx.ir_state.path_change_stamps;
  const auto it = stamps.find(scope);
  if (it == stamps.end()) return std::nullopt;
  const auto found = it->second.find(target);
  if (found == it->second.end()) return std::nullopt;
  return found->second;
}

std::optional<ExprId> class_fact_value(const AnalysisContext& ctx, ScopeIndex scope, const FactTarget& target) {
  const auto it = ctx.facts.class_facts.find(scope);
  if (it == ctx.facts.class_facts.end()) return std::nullopt;
  const auto found = it->second.find(target);
  if (found == it->second.end()) return std::nullopt;
  return found->second;
}

TEST(TargetAssignments, AssignmentClearsFlagsOfItsOwnScopeAndStampsEnclosingOnes) {
  NarrowBuilt b = build_narrowed(NESTED);
  const ScopeIndex outer = b.scope_at("outer");
  const ScopeIndex inner = b.scope_at("inner");
  const SymbolIndex t = *b.symbol("t", inner);
  const FactTarget path = FactTarget::path(t, {"a"});
  ScopeFacts& facts = b.ctx.facts;
  // Flags are placed in both scopes to show that only those of the assigning scope are cleared.
  for (ScopeIndex s : {outer, inner}) {
    facts.non_nil[s].insert(path);
    facts.truthy[s].insert(path);
  }
  // Planted so that the later check proves a removal; without it, the stamp would be missing
  // anyway.
  b.ctx.ir_state.path_change_stamps[inner].emplace(path, 0);
  // Read before the call because stamps take the counter's value from before its increment. If it
  // is 5, outer and root are stamped 5 and the counter becomes 6; the second assignment moves it
  // to 7 and leaves the stamps at 5.
  const std::uint64_t counter = b.ctx.ir_state.path_change_counter;
  const ExprId first = b.ctx.push_expr(Expr::Unknown{});

  nw::record_target_assignment(b.ctx, path, inner, first);
  EXPECT_FALSE(holds_assignment(facts.non_nil, inner, path));
  EXPECT_FALSE(holds_assignment(facts.truthy, inner, path));
  EXPECT_TRUE(holds_assignment(facts.non_nil, outer, path));
  EXPECT_TRUE(holds_assignment(facts.truthy, outer, path));
  EXPECT_FALSE(stamp_of(b.ctx, inner, path));
  EXPECT_EQ(stamp_of(b.ctx, outer, path), counter);
  EXPECT_EQ(stamp_of(b.ctx, ScopeIndex(0), path), counter);
  EXPECT_EQ(b.ctx.ir_state.path_change_counter, counter + 1);
  // Compared by expression id, so two separate Unknown expressions still count as different
  // values.
  EXPECT_EQ(class_fact_value(b.ctx, inner, path), first);

  // A second assignment below the same scopes keeps the older stamps, replaces the value.
  const ExprId second = b.ctx.push_expr(Expr::Unknown{});
  nw::record_target_assignment(b.ctx, path, inner, second);
  EXPECT_EQ(stamp_of(b.ctx, outer, path), counter);
  EXPECT_EQ(class_fact_value(b.ctx, inner, path), second);
  EXPECT_EQ(b.ctx.ir_state.path_change_counter, counter + 2);
}

TEST(TargetAssignments, ReassigningTheRootMakesItsPathsUnknownInThatScope) {
  NarrowBuilt b = build_narrowed(R"(local t = {}
local other = {}
t.x = 1
if a then
  t.y = 2
  local before = 1
end
)");
  const SymbolIndex t = *b.symbol("t", ScopeIndex(0));
  const ScopeIndex branch = b.scope_at("before");
  const FactTarget x = FactTarget::path(t, {"x"});
  const FactTarget y = FactTarget::path(t, {"y"});
  const FactTarget deep = FactTarget::path(t, {"x", "z"});
  ASSERT_TRUE(class_fact_value(b.ctx, ScopeIndex(0), x));
  ASSERT_TRUE(class_fact_value(b.ctx, branch, y));
  // This path is known only through a flag, with no assigned value, and in the enclosing scope;
  // the next line does the same for w in the branch itself.
  b.ctx.facts.non_nil[ScopeIndex(0)].insert(deep);
  b.ctx.facts.truthy[branch].insert(FactTarget::path(t, {"w"}));
  // Copied before the reset, to compare with what the root scope holds afterwards.
  const ExprId x_value = *class_fact_value(b.ctx, ScopeIndex(0), x);

  nw::invalidate_field_paths(b.ctx, t, branch);
  // The four paths cover each way of being known: a value or a flag, in the enclosing scope or in
  // the branch. All must read as Unknown in the branch, since the table they described is no
  // longer the one in t.
  for (const FactTarget& path : {x, y, deep, FactTarget::path(t, {"w"})}) {
    const std::optional<ExprId> now = class_fact_value(b.ctx, branch, path);
    ASSERT_TRUE(now);
    EXPECT_EQ(b.ctx.expr(*now).kind(), ExprKind::Unknown);
  }
  EXPECT_FALSE(holds_assignment(b.ctx.facts.truthy, branch, FactTarget::path(t, {"w"})));
  // The enclosing scope keeps what it knew.
  EXPECT_EQ(class_fact_value(b.ctx, ScopeIndex(0), x), x_value);
  EXPECT_TRUE(holds_assignment(b.ctx.facts.non_nil, ScopeIndex(0), deep));
  // Paths of another root are left alone.
  EXPECT_FALSE(class_fact_value(b.ctx, branch, FactTarget::path(*b.symbol("other", branch), {"x"})));
}

TEST(TargetAssignments, ReassignmentInTheSourceResetsPathsThroughTheBuild) {
  // The field write comes before the reassignment in the same block, so without the reset x would
  // keep the value written to the old table.
  NarrowBuilt b = build_narrowed(R"(local t = {}
local other = {}
if a then
  t.x = 1
  t = other
  local after = 1
end
)");
  const ScopeIndex branch = b.scope_at("after");
  const SymbolIndex t = *b.symbol("t", branch);
  const std::optional<ExprId> now = class_fact_value(b.ctx, branch, FactTarget::path(t, {"x"}));
  ASSERT_TRUE(now);
  EXPECT_EQ(b.ctx.expr(*now).kind(), ExprKind::Unknown);
}

TEST(TargetAssignments, NoPathsNoUnknownExpression) {
  NarrowBuilt b = build_narrowed(NESTED);
  const SymbolIndex t = *b.symbol("t", ScopeIndex(0));
  const std::size_t exprs = b.ctx.exprs.size();
  // This source never writes a field of t, so there is nothing to reset and no Unknown expression
  // may be added.
  nw::invalidate_field_paths(b.ctx, t, b.scope_at("inner"));
  EXPECT_EQ(b.ctx.exprs.size(), exprs);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
