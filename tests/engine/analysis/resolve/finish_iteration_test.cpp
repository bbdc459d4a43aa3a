// The rest of an iteration: every step runs, the late phase is switched on once, and
// after a change the memo and the work lists are rebuilt.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "iteration_fakes.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::finish_iteration;
using resolve::IterationOutcome;
using resolve::WorkLists;

// Bundles a built context with fake hooks and empty work lists, for tests that assemble their
// records by hand instead of parsing a source.
struct Iteration {
  std::shared_ptr<IterationHooks> hooks = std::make_shared<IterationHooks>();
  ContextBuilder b;
  WorkLists lists;
  Iteration() {
    // The context and the struct share one hooks object, so a test can set its answers after
    // construction and read its call counts after the run.
    b.ctx().resolve_state.hooks = hooks;
    resolve::size_memo(b.ctx());
  }
};

// The two calls below depend on each other through the context: the first finds pending work with
// the flag off, turns it on and asks for another iteration; the second finds the flag on and
// stops.
TEST(FinishIteration, UntypedVersionsLeftSwitchOnTheLatePhaseOnce) {
  Iteration s;
  const SymbolIndex x = s.b.local("x", s.b.root(), s.b.constant(ValueType::number()));
  s.lists.pending_versions = {{x, 0}};
  s.lists.pending_calls = {ExprId(0)};
  EXPECT_EQ(finish_iteration(s.b.ctx(), s.lists), IterationOutcome::NextIteration);
  EXPECT_TRUE(s.b.ctx().resolve_state.late_phase_flag);
  // The work lists stay as they were.
  EXPECT_EQ(s.lists.pending_versions, (std::vector<VersionKey>{{x, 0}}));
  EXPECT_EQ(s.lists.pending_calls, std::vector<ExprId>{ExprId(0)});
  // The late phase is on: nothing changed again, nothing generalized, converged.
  EXPECT_EQ(finish_iteration(s.b.ctx(), s.lists), IterationOutcome::Converged);
}

// Differs from the test above only in its empty work lists, so it is the pending work that earns
// the extra late iteration.
TEST(FinishIteration, NothingLeftConvergesWithoutTheLatePhase) {
  Iteration s;
  EXPECT_EQ(finish_iteration(s.b.ctx(), s.lists), IterationOutcome::Converged);
  EXPECT_FALSE(s.b.ctx().resolve_state.late_phase_flag);
}

// One version per source kind; a change rebuilds the lists and queues the versions whose
// source may type differently now.
TEST(FinishIteration, ChangeRequeuesVersionsByTheKindOfTheirSource) {
  Iteration s;
  AnalysisContext& ctx = s.b.ctx();
  // Makes one step report a change. Without a reported change the lists would stay as they were,
  // as the first test shows, and nothing below would be requeued.
  s.hooks->call_effects_change = true;
  const SymbolIndex other = s.b.local("other", s.b.root());
  const SymbolIndex self = s.b.local("self_ref", s.b.root());
  const ExprId other_ref = s.b.ref(other, 0);
  const ExprId number = s.b.constant(ValueType::number());
  Expr::Call call;
  call.callee = number;
  const ExprId call_id = s.b.expr(call);
  // A second expression with the same contents as call_id. No version has either one as its
  // source, since the "call" case below adds an expression of its own, so both must show up in
  // pending_calls.
  const ExprId statement_call = s.b.expr(call);
  struct Case {
    const char* what;
    Expr source;
    bool queued;
  };
  // The operand matters as much as the kind. A non-nil view is queued even over a constant, while
  // a falsy view is queued over other_ref and not over number.
  const std::vector<Case> cases = {
      {"constant", Expr::Constant{ValueType::nil()}, false},
      {"binary", Expr::Binary{OperatorCode::Or, number, number}, true},
      {"call", Expr::Call{call}, true},
      {"class narrow", Expr::ClassNarrow{number, number}, true},
      {"branch merge", Expr::BranchMerge{{number}}, true},
      {"overload return", Expr::OverloadReturn{number, number, 0, {}}, true},
      {"non-nil view of anything", Expr::NonNilView{number}, true},
      {"falsy view of a reference", Expr::FalsyView{other_ref}, true},
      {"falsy view of a constant", Expr::FalsyView{number}, false},
      {"type narrowing of a reference", Expr::NarrowByType{other_ref, ValueType::string()}, true},
      {"exclusion of a reference", Expr::NarrowExcludeType{other_ref, ValueType::string()}, true},
      {"widening of a constant", Expr::WidenWith{number, ValueType::string()}, false},
      {"reference to another symbol", Expr::SymbolRef{other, 0}, false},
      {"same-as", Expr::SameAs{number}, false},
  };
  // Kept from before, then symbols in id order: the reference to its own version, the cases.
  std::vector<VersionKey> expected = {{other, 0}};
  // The assignment adds version 1, whose source reads version 0 of the same symbol. Hence the
  // expected entry is (self, 1), and it precedes the cases because self was created before them.
  s.b.assign(self, s.b.root(), s.b.ref(self, 0));
  expected.emplace_back(self, 1);
  for (const Case& c : cases) {
    const SymbolIndex symbol = s.b.local(c.what, s.b.root(), s.b.expr(c.source));
    // Each case is typed before the run, so a queued one is there because of the kind of its
    // source and not because its type is missing.
    s.b.resolve(symbol, 0, ValueType::any());
    if (c.queued) expected.emplace_back(symbol, 0);
  }
  // This version has no source, so the source kinds give no ground for queuing it. It stays in the
  // result because entries already pending are kept in front of the requeued ones.
  s.lists.pending_versions = {{other, 0}};
  // The constructor sized the memo when none of these expressions existed, so it is sized again
  // now that they do.
  resolve::size_memo(ctx);

  EXPECT_EQ(finish_iteration(ctx, s.lists), IterationOutcome::NextIteration);
  EXPECT_EQ(s.hooks->call_effects_calls, 1);
  EXPECT_EQ(s.lists.pending_versions, expected);
  // Calls no version takes, ascending.
  EXPECT_NE(std::find(s.lists.pending_calls.begin(), s.lists.pending_calls.end(), statement_call),
            s.lists.pending_calls.end());
  EXPECT_NE(std::find(s.lists.pending_calls.begin(), s.lists.pending_calls.end(), call_id), s.lists.pending_calls.end());
  EXPECT_TRUE(std::is_sorted(s.lists.pending_calls.begin(), s.lists.pending_calls.end()));
  // Versions are still pending here, yet the late phase stays off, because a reported change
  // already leads to another iteration.
  EXPECT_FALSE(s.b.ctx().resolve_state.late_phase_flag);
}

TEST(FinishIteration, CallSiteInferenceFollowsTheOption) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "on" : "off");
    auto hooks = std::make_shared<IterationHooks>();
    hooks->call_effects_change = true;
    ResolveSetup setup;
    setup.hooks = hooks;
    Resolved r = build_only("local function f(a) end\n", setup);
    // The option is set on the built context, before the iteration runs, so both rounds start from
    // the same snippet and differ in this flag alone.
    r.ctx.ir_state.backward_param_types = enabled;
    const SymbolIndex a = *r.symbol_named("a");
    // The fake ignores its arguments and reports a demand for number on the parameter. Whether
    // that type reaches version 0 then depends on the option alone.
    hooks->evidence = [&](AnalysisContext&, const IdSet<SymbolIndex>&) {
      ParamUseEvidence e;
      e.demands = {ValueType::number()};
      return IdMap<SymbolIndex, ParamUseEvidence>{{a, e}};
    };
    resolve::size_memo(r.ctx);
    WorkLists lists;
    // Set by hand to the value the set-up would record, since this test starts at the end of an
    // iteration and skips the set-up.
    lists.initial_function_count = r.ctx.functions.size();
    // The first step reported a change: every later step still runs.
    EXPECT_EQ(finish_iteration(r.ctx, lists), IterationOutcome::NextIteration);
    EXPECT_EQ(hooks->evidence_calls > 0, enabled);
    EXPECT_EQ(r.ctx.version(a, 0).resolved.has_value(), enabled);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
