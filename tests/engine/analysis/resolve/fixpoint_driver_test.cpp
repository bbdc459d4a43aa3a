// The frame of resolve_types over stand-in stages: when the whole-file steps run, the
// two ways the iterations end early, the non-convergence message and the closing phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/resolve/fixpoint_driver.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolving_context.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using resolve::FixpointStages;
using resolve::IterationOutcome;
using resolve::MAX_ITERATIONS;
using resolve::RESOLVE_WORK_LIMIT;
using resolve::WorkLists;

constexpr const char* WORK_LIMIT_MESSAGE = "expression resolution exceeded work limit (2000000 resolve_expr calls)";

// What the stand-in stages saw, and how they behave.
struct Script {
  // The iteration in which the inner phase spends the whole work budget (0: never).
  std::uint32_t spend_budget_in = 0;
  // The first iteration whose finish_iteration answers Converged (0: never).
  std::uint32_t converge_in = 1;
  // Per iteration, the inner phase drops one pending version while any are left.
  bool drop_one_version = false;
  // Per iteration, the inner phase appends one expression and one table.
  bool grow_records = false;

  // Raised at the start of the inner phase, so it doubles as the number of the current iteration,
  // counted from 1. The other two stages compare against it or record it.
  std::uint32_t inner_runs = 0;
  // The iterations in which the finish stage ran. An iteration missing from this list is one where
  // the driver skipped it.
  std::vector<std::uint32_t> finish_in;
  int closing_runs = 0;
  bool flag_at_closing = false;
  // A copy taken inside the closing stage, which lets a test tell that the message was already set
  // by then and not added afterwards.
  std::optional<std::string> reason_at_closing;
};

// The stages hold the script by reference, so it must outlive the run, and the results are read
// from it afterwards. The initial lists are copied into the set-up stage.
FixpointStages stages_of(Script& s, WorkLists initial = {}) {
  FixpointStages stages;
  stages.set_up = [initial](AnalysisContext&) { return initial; };
  stages.inner_phase = [&s](AnalysisContext& ctx, WorkLists& lists) {
    ++s.inner_runs;
    EXPECT_FALSE(ctx.resolve_state.final_propagation_active);
    // Changes the length of a work list, which the driver takes as progress. Once the list is
    // empty the lengths stay equal and the iteration counts as settled.
    if (s.drop_one_version && !lists.pending_versions.empty()) lists.pending_versions.pop_back();
    if (s.grow_records) {
      ctx.push_expr(Expr{});
      ctx.tables.push_back(TableInfo{});
    }
    // Mimics a resolver that hits its limit: the counter stands at the limit and a reason is
    // stored only if none is there yet.
    if (s.inner_runs == s.spend_budget_in) {
      ctx.resolve_state.resolve_expr_calls = RESOLVE_WORK_LIMIT;
      if (!ctx.incomplete_reason) ctx.incomplete_reason = WORK_LIMIT_MESSAGE;
    }
  };
  stages.finish = [&s](AnalysisContext&, WorkLists&) {
    s.finish_in.push_back(s.inner_runs);
    return s.converge_in != 0 && s.inner_runs >= s.converge_in ? IterationOutcome::Converged
                                                                : IterationOutcome::NextIteration;
  };
  stages.closing = [&s](AnalysisContext& ctx, WorkLists&) {
    ++s.closing_runs;
    s.flag_at_closing = ctx.resolve_state.final_propagation_active;
    s.reason_at_closing = ctx.incomplete_reason;
  };
  return stages;
}

// The expected finish_in when no iteration skips the finish stage: one_to(3) gives 1, 2, 3.
std::vector<std::uint32_t> one_to(std::uint32_t n) {
  std::vector<std::uint32_t> v;
  for (std::uint32_t i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

TEST(FixpointDriver, HowTheIterationsEnd) {
  struct Case {
    const char* name;
    Script script;
    std::uint32_t inner_runs;
    std::vector<std::uint32_t> finish_in;
    bool non_convergence;
    std::optional<std::string> other_reason;
  };
  // In the last-iteration limit case the budget runs out in iteration 50. No further iteration
  // begins whose head could notice it, so the loop ends by count and the non-convergence message
  // replaces the work limit one.
  const std::vector<Case> cases = {
      {"nothing to do converges at once", {.converge_in = 1}, 1, {1}, false, std::nullopt},
      {"converging in iteration 7", {.converge_in = 7}, 7, one_to(7), false, std::nullopt},
      // The budget spent in iteration 3: that iteration finishes, the next ends at its head.
      {"work limit inside an iteration", {.spend_budget_in = 3, .converge_in = 0}, 3, one_to(3), false,
       WORK_LIMIT_MESSAGE},
      {"work limit in the last iteration", {.spend_budget_in = MAX_ITERATIONS, .converge_in = 0}, MAX_ITERATIONS,
       one_to(MAX_ITERATIONS), true, std::nullopt},
      {"converging in the last iteration", {.converge_in = MAX_ITERATIONS}, MAX_ITERATIONS, one_to(MAX_ITERATIONS),
       false, std::nullopt},
      {"never converging", {.converge_in = 0}, MAX_ITERATIONS, one_to(MAX_ITERATIONS), true, std::nullopt},
  };
  // Each case is taken by value because the stages write their records into its script.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    Resolved r = build_only("local a = 1\n");
    const resolve::FixpointReport report = resolve::run_fixpoint(r.ctx, stages_of(c.script));
    EXPECT_EQ(c.script.inner_runs, c.inner_runs);
    EXPECT_EQ(c.script.finish_in, c.finish_in);
    EXPECT_EQ(report.iterations, c.inner_runs);
    EXPECT_EQ(c.script.closing_runs, 1);
    EXPECT_TRUE(c.script.flag_at_closing);
    if (c.non_convergence) {
      EXPECT_EQ(r.ctx.incomplete_reason, resolve::non_convergence_message(r.ctx.tables.size(), r.ctx.exprs.size()));
    } else {
      EXPECT_EQ(r.ctx.incomplete_reason, c.other_reason);
    }
    // Equality with the final reason shows that the driver sets its message before the closing
    // phase and leaves it alone after it.
    EXPECT_EQ(c.script.reason_at_closing, r.ctx.incomplete_reason);
  }
}

// The limit is tested at the head of an iteration, so with the counter already there no inner or
// finish stage runs. The reason stays empty because the driver stops without writing one itself.
TEST(FixpointDriver, SpentBudgetBeforeTheFirstIterationStillRunsTheClosingPhase) {
  Resolved r = build_only("local a = 1\n");
  r.ctx.resolve_state.resolve_expr_calls = RESOLVE_WORK_LIMIT;
  Script s;
  EXPECT_EQ(resolve::run_fixpoint(r.ctx, stages_of(s)).iterations, 0u);
  EXPECT_EQ(s.inner_runs, 0u);
  EXPECT_TRUE(s.finish_in.empty());
  EXPECT_EQ(s.closing_runs, 1);
  EXPECT_TRUE(s.flag_at_closing);
  EXPECT_EQ(r.ctx.incomplete_reason, std::nullopt);
}

TEST(FixpointDriver, MovedListsSkipTheWholeFileSteps) {
  // Three pending versions, one dropped per iteration: iterations 1 to 3 moved, 4 settles.
  WorkLists lists;
  for (std::uint64_t v = 0; v < 3; ++v) lists.pending_versions.emplace_back(SymbolIndex(0), v);
  // The finish stage would answer Converged whenever asked, so being asked first in iteration 4
  // proves that it was skipped before. The list goes from 3 to 2, 1 and 0, then stays at 0.
  Script s{.converge_in = 1, .drop_one_version = true};
  Resolved r = build_only("local a = 1\n");
  resolve::run_fixpoint(r.ctx, stages_of(s, lists));
  EXPECT_EQ(s.inner_runs, 4u);
  EXPECT_EQ(s.finish_in, std::vector<std::uint32_t>{4});
  EXPECT_EQ(r.ctx.incomplete_reason, std::nullopt);
}

TEST(FixpointDriver, ListsThatMoveInEveryIterationEndWithTheMessage) {
  WorkLists lists;
  // More entries than there are iterations: after 50 drops 10 are left, so the list shrinks in
  // every iteration and the finish stage never gets its turn.
  for (std::uint64_t v = 0; v < 60; ++v) lists.pending_versions.emplace_back(SymbolIndex(0), v);
  Script s{.converge_in = 1, .drop_one_version = true, .grow_records = true};
  Resolved r = build_only("local a = {}\n");
  // Both sizes are read before the run, since each iteration appends one table and one expression.
  // The message is then expected to report 50 more of each.
  const std::size_t tables = r.ctx.tables.size();
  const std::size_t exprs = r.ctx.exprs.size();
  resolve::run_fixpoint(r.ctx, stages_of(s, lists));
  EXPECT_TRUE(s.finish_in.empty());
  // The counts include what the iterations appended.
  EXPECT_EQ(r.ctx.incomplete_reason,
            "type resolution did not converge after 50 iterations (tables=" + std::to_string(tables + 50) +
                ", exprs=" + std::to_string(exprs + 50) + ")");
}

TEST(FixpointDriver, AnyCalleeCallsReturnAfterThePhaseInOrder) {
  WorkLists lists;
  // The ids are out of order on purpose, so sorting them on return would show up as a difference.
  lists.pending_calls = {ExprId(5), ExprId(2), ExprId(9)};
  FixpointStages stages;
  std::vector<std::vector<ExprId>> seen;
  stages.set_up = [&](AnalysisContext&) { return lists; };
  // Every call has an `Any` callee: all set aside, so the lengths end where they began.
  stages.inner_phase = [&](AnalysisContext&, WorkLists& l) {
    // Holds in the second iteration only if the driver has emptied the set-aside list after moving
    // its calls back.
    EXPECT_TRUE(l.any_callee_calls.empty());
    seen.push_back(l.pending_calls);
    l.any_callee_calls = std::move(l.pending_calls);
    // A moved-from vector is valid but its contents are unspecified, so it is cleared to make the
    // pending list certainly empty.
    l.pending_calls.clear();
  };
  int finishes = 0;
  // Reached in both iterations because the driver compares lengths after the calls are back, 3
  // against 3. Compared earlier, 3 against 0 would count as movement and skip this stage.
  stages.finish = [&](AnalysisContext&, WorkLists&) {
    return ++finishes == 2 ? IterationOutcome::Converged : IterationOutcome::NextIteration;
  };
  stages.closing = [](AnalysisContext&, WorkLists& l) {
    EXPECT_EQ(l.pending_calls, (std::vector<ExprId>{ExprId(5), ExprId(2), ExprId(9)}));
  };
  Resolved r = build_only("local a = 1\n");
  resolve::run_fixpoint(r.ctx, stages);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_EQ(finishes, 2);
}

TEST(FixpointDriver, TheContextIsFoundUnderResolutionOnlyWhileItRuns) {
  Resolved outer = build_only("local a = 1\n");
  Resolved nested = build_only("local b = 2\n");
  FixpointStages stages;
  // Guards against an inner phase that never runs, in which case none of the expectations inside
  // it would be checked and the test would pass.
  bool checked = false;
  // Only the inner phase is replaced; the remaining stages keep their defaults.
  stages.inner_phase = [&](AnalysisContext& ctx, WorkLists&) {
    EXPECT_EQ(resolve::context_under_resolution(ctx), &ctx);
    EXPECT_EQ(resolve::context_under_resolution(nested.ctx), nullptr);
    {
      // A nested analysis of another file on this thread.
      const resolve::ResolvingFrame frame(nested.ctx);
      // Both contexts are found while the frames are nested, so the lookup reaches past the
      // innermost frame. The frame ends with the block, and the nested context is no longer found
      // after it.
      EXPECT_EQ(resolve::context_under_resolution(nested.ctx), &nested.ctx);
      EXPECT_EQ(resolve::context_under_resolution(ctx), &ctx);
    }
    EXPECT_EQ(resolve::context_under_resolution(nested.ctx), nullptr);
    checked = true;
  };
  resolve::run_fixpoint(outer.ctx, stages);
  EXPECT_TRUE(checked);
  EXPECT_EQ(resolve::context_under_resolution(outer.ctx), nullptr);
}

TEST(FixpointDriver, RealStagesRunOnEveryBuiltSnippet) {
  // An empty file, copies, a method on a table, a loop and nested parentheses must each finish
  // without a work limit or non-convergence reason. Even the empty file takes one iteration.
  for (const char* source : {"", "local a = 1\nlocal b = a\n", "local t = {}\nfunction t:m(x) return self, x end\n",
                             "for i = 1, 3 do print(i) end\n", "x = (((((1)))))\n"}) {
    SCOPED_TRACE(source);
    Resolved r = build_only(source);
    EXPECT_GE(resolve::run_fixpoint(r.ctx, resolve::FixpointStages{}).iterations, 1u);
    EXPECT_EQ(r.ctx.incomplete_reason, std::nullopt);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
