// The inner worklist phase and its rule for pending versions: what stays pending,
// what a visit stores, calls set aside, and the work limit.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/analysis/resolve/pending_versions.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "platform/invariant.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::keep_pending_version;

// The calls built here differ only in their callee, so a test picks the fate of a call through the
// type of the callee's expression.
ExprId add_call_statement(ContextBuilder& b, ExprId callee) {
  return b.expr(Expr::Call{callee, {}, 0, {}, true, false});
}

TEST(KeepPendingVersion, AVersionWithoutSourceStopsTheFile) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  // The memo is sized once the expressions exist and before the first visit. The tests below that
  // build their context by hand keep the same order.
  resolve::size_memo(b.ctx());
  // Neither index can be visited: version 0 was declared without a source, and no version 3 was
  // declared. Both must throw instead of returning an answer about staying pending.
  EXPECT_THROW(keep_pending_version(b.ctx(), x, 0), platform::InvariantError);
  EXPECT_THROW(keep_pending_version(b.ctx(), x, 3), platform::InvariantError);
}

TEST(KeepPendingVersion, AnUnresolvableSourceStaysPendingAndUntyped) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.expr(Expr::Unknown{}));
  resolve::size_memo(b.ctx());
  // True means that the version stays on the work list. An unresolvable source must not leave a
  // made-up type behind either, so the resolved type remains empty.
  EXPECT_TRUE(keep_pending_version(b.ctx(), x, 0));
  EXPECT_FALSE(b.ctx().version(x, 0).resolved);
}

TEST(KeepPendingVersion, AStableSourceLeavesAtOnceAVolatileOneWhenItsTypeRepeats) {
  ContextBuilder b;
  const SymbolIndex y = b.local("y", b.root(), b.constant(ValueType::number()));
  // The two volatile symbols read their type from this version, so y needs its type before they
  // are visited.
  b.resolve(y, 0, ValueType::number());
  const SymbolIndex stable = b.local("stable", b.root(), b.constant(ValueType::string()));
  const SymbolIndex copy = b.local("copy", b.root(), b.ref(y, 0));
  const SymbolIndex viewed = b.local("viewed", b.root(), b.expr(Expr::NonNilView{b.ref(y, 0)}));
  resolve::size_memo(b.ctx());

  EXPECT_FALSE(keep_pending_version(b.ctx(), stable, 0));
  EXPECT_EQ(b.ctx().version(stable, 0).resolved, ValueType::string());
  // What a reference yields can change along with y, even through a view, so one result is not
  // enough to release it. The first visit stores number and returns true; the second finds number
  // again and returns false.
  for (const SymbolIndex volatile_symbol : {copy, viewed}) {
    EXPECT_TRUE(keep_pending_version(b.ctx(), volatile_symbol, 0));  // first type
    EXPECT_FALSE(keep_pending_version(b.ctx(), volatile_symbol, 0));  // the same again
    EXPECT_EQ(b.ctx().version(volatile_symbol, 0).resolved, ValueType::number());
  }
}

TEST(KeepPendingVersion, AnOrSourceIsRecomputedOnEveryVisit) {
  ContextBuilder b;
  const SymbolIndex y = b.local("y", b.root(), b.constant(ValueType::number()));
  b.resolve(y, 0, ValueType::number());
  const auto [table, constructor] = b.table_expr();
  const ExprId either = b.expr(Expr::Binary{OperatorCode::Or, b.ref(y, 0), constructor});
  const SymbolIndex x = b.local("x", b.root(), either);
  resolve::size_memo(b.ctx());
  keep_pending_version(b.ctx(), x, 0);
  const std::optional<ValueType> first = b.ctx().version(x, 0).resolved;
  // Without this check the last comparison would prove nothing, since an empty first result
  // differs from whatever type comes later.
  ASSERT_TRUE(first.has_value());
  // Changing y from number to string changes what the `or` yields. If the visit reused its earlier
  // result, the stored type would stay the same and the last check would fail.
  b.resolve(y, 0, ValueType::string());
  EXPECT_TRUE(keep_pending_version(b.ctx(), x, 0));
  EXPECT_NE(b.ctx().version(x, 0).resolved, first);
}

TEST(KeepPendingVersion, NilOverAGameGlobalTakesItsTypeOnceThatIsKnown) {
  ContextBuilder b;
  // The global has a source but no resolved type yet, so the first visit of x can store only its
  // own nil. Once the global is resolved to string, the next visit replaces that nil.
  const SymbolIndex global = b.local("G", b.root(), b.constant(ValueType::string()));
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::nil()));
  b.ctx().ir_state.stub_global_overrides.emplace(VersionKey{x, 0}, global);
  resolve::size_memo(b.ctx());
  keep_pending_version(b.ctx(), x, 0);
  EXPECT_EQ(b.ctx().version(x, 0).resolved, ValueType::nil());
  b.resolve(global, 0, ValueType::string());
  keep_pending_version(b.ctx(), x, 0);
  EXPECT_EQ(b.ctx().version(x, 0).resolved, ValueType::string());
}

TEST(KeepPendingVersion, APlainReferenceCarriesTheVersionTag) {
  ContextBuilder b;
  const SymbolIndex y = b.local("y", b.root(), b.constant(ValueType::number()));
  b.resolve(y, 0, ValueType::number());
  const SymbolIndex x = b.local("x", b.root(), b.ref(y, 0));
  // Tags are kept beside the types, keyed by symbol and version. Visiting x, whose source is a
  // bare reference to version 0 of y, must copy the tag along with the type.
  b.ctx().calls.version_tags.emplace(VersionKey{y, 0}, "tagged");
  resolve::size_memo(b.ctx());
  keep_pending_version(b.ctx(), x, 0);
  EXPECT_EQ(b.ctx().calls.version_tags.at(VersionKey{x, 0}), "tagged");
}

TEST(InnerPhase, UnsettledWorkStaysAndThePhaseEnds) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.expr(Expr::Unknown{}));
  const ExprId call = add_call_statement(b, b.expr(Expr::Unknown{}));
  const ExprId value = b.expr(Expr::Unknown{});
  resolve::size_memo(b.ctx());
  resolve::WorkLists lists;
  // Each list gets one entry that cannot be resolved. The phase has to notice that nothing moves
  // and return; if it went on while work was left, this test would never end.
  lists.pending_versions = {{x, 0}};
  lists.pending_calls = {call};
  lists.pending_field_values = {value};
  resolve::run_inner_phase(b.ctx(), lists);
  EXPECT_EQ(lists.pending_versions, (std::vector<VersionKey>{{x, 0}}));
  EXPECT_EQ(lists.pending_calls, std::vector<ExprId>{call});
  EXPECT_EQ(lists.pending_field_values, std::vector<ExprId>{value});
  // A callee without a type is not a callee of type `any`, so the call stays pending instead of
  // being set aside.
  EXPECT_TRUE(lists.any_callee_calls.empty());
}

TEST(InnerPhase, EndsAtTheWorkLimit) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()));
  resolve::size_memo(b.ctx());
  // The counter starts at the limit, so no work may be done. The constant source would otherwise
  // settle on its first visit, which is why an untyped, pending x shows that the limit was
  // applied.
  b.ctx().resolve_state.resolve_expr_calls = resolve::RESOLVE_WORK_LIMIT;
  resolve::WorkLists lists;
  lists.pending_versions = {{x, 0}};
  resolve::run_inner_phase(b.ctx(), lists);
  EXPECT_EQ(lists.pending_versions.size(), 1u);
  EXPECT_FALSE(b.ctx().version(x, 0).resolved);
}

TEST(InnerPhase, SettlesVersionsFieldValuesAndSetsAsideCallsOfAny) {
  ContextBuilder b;
  const SymbolIndex y = b.local("y", b.root(), b.constant(ValueType::number()));
  const SymbolIndex x = b.local("x", b.root(), b.ref(y, 0));
  // The three calls cover the three outcomes: a callee of type `any` moves the call to its own
  // list, an unknown callee leaves it pending, and a function callee takes it off both lists.
  const ExprId any_call = add_call_statement(b, b.constant(ValueType::any()));
  const ExprId stuck_call = add_call_statement(b, b.expr(Expr::Unknown{}));
  const ExprId typed_call = add_call_statement(b, b.constant(ValueType::function()));
  const ExprId value = b.constant(ValueType::string());
  resolve::size_memo(b.ctx());
  resolve::WorkLists lists;
  // Since x is a reference to y, it leaves the list only after its type has repeated. The phase
  // must therefore visit x at least twice before the list is empty.
  lists.pending_versions = {{y, 0}, {x, 0}};
  lists.pending_calls = {any_call, stuck_call, typed_call};
  lists.pending_field_values = {value};
  resolve::run_inner_phase(b.ctx(), lists);
  EXPECT_TRUE(lists.pending_versions.empty());
  EXPECT_EQ(b.ctx().version(x, 0).resolved, ValueType::number());
  EXPECT_EQ(lists.pending_calls, std::vector<ExprId>{stuck_call});
  EXPECT_EQ(lists.any_callee_calls, std::vector<ExprId>{any_call});
  EXPECT_TRUE(lists.pending_field_values.empty());
}

TEST(InnerPhase, ASnippetSettlesThroughSetUpAndPhase) {
  Resolved r = build_only("local a = 1\nlocal b = a\n");
  resolve::WorkLists lists = resolve::set_up_resolution(r.ctx);
  resolve::run_inner_phase(r.ctx, lists);
  EXPECT_TRUE(lists.pending_versions.empty());
  EXPECT_EQ(r.last_type_text("b"), r.last_type_text("a"));
  // The comparison above would also hold if both symbols printed as `?`, so this check makes sure
  // that a type was found.
  EXPECT_NE(r.last_type_text("b"), "?");
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
