// The inner phase's narrowing queues: deferred correlated returns, equality tests and
// event payloads, over hand-built queue entries on a built file, with fake narrowing
// answers where narrowing decides.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "iteration_fakes.hpp"
#include "resolve_fixture.hpp"
#include "short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::apply_pending_equality_narrowings;
using resolve::apply_pending_event_narrowings;
using resolve::apply_pending_return_narrowings;
using namespace short_types;

// Narrowing's answers about call results, set by the test.
class QueueHooks : public IterationHooks {
 public:
  // A symbol without an entry counts as no longer holding a call result, which is how the tests
  // express a reassignment.
  std::map<std::uint64_t, ExprId> in_force;  // symbol id -> call
  std::optional<CorrelatedGroup> group;
  CorrelationKind kind = CorrelationKind::NoCorrelation;

  std::optional<ExprId> symbol_version_in_force(const AnalysisContext&, SymbolIndex symbol,
                                                ScopeIndex) const override {
    auto it = in_force.find(symbol.value());
    return it == in_force.end() ? std::nullopt : std::optional<ExprId>(it->second);
  }
  std::optional<CorrelatedGroup> correlated_group_of(const AnalysisContext&, SymbolIndex, ScopeIndex) const override {
    return group;
  }
  CorrelationKind correlated_callee_kind(const AnalysisContext&, ExprId) const override { return kind; }
};

// Narrowing that records the fact but makes no narrowed version.
class NoVersionNarrowing : public ir::NarrowingHooks {
 public:
  // Returning no version number tells the caller that there is nothing to queue for this symbol,
  // although the fact itself may already be stored.
  std::optional<std::uint64_t> push_narrowed_version(AnalysisContext&, SymbolIndex, ValueType,
                                                     ScopeIndex) const override {
    return std::nullopt;
  }
};

// The hooks object is shared with the resolution setup, so a test can change its answers after the
// file is built.
struct File {
  Resolved r;
  std::shared_ptr<QueueHooks> hooks;

  AnalysisContext& ctx() { return r.ctx; }
  // The name must exist in the source, because the lookup result is dereferenced unchecked.
  SymbolIndex sym(std::string_view name) const { return *r.symbol_named(name); }
  std::size_t versions(std::string_view name) const { return r.ctx.symbol(sym(name)).versions.size(); }
  const SymbolVersion& last(std::string_view name) const { return r.ctx.last_version(sym(name)); }
  ExprId constant(ValueType type) { return r.ctx.push_expr(Expr::Constant{std::move(type)}); }
  // A new scope below the one the name was declared in: the tested branch.
  ScopeIndex branch_of(std::string_view name) { return r.ctx.open_scope(r.ctx.symbol(sym(name)).scope); }
  // Works for `local function` names: version 0 must have a function literal as its source.
  FunctionIndex function_named(std::string_view name) const {
    return r.ctx.expr(*r.ctx.version(sym(name), 0).source).as<Expr::FunctionLiteral>()->function;
  }
  // The first call expression standing for the given result of its call.
  ExprId call_with_result(std::uint32_t index) const {
    // Expressions are scanned in id order, so with several calls in a source the earliest one
    // wins. A miss fails the test but still returns an id, so the caller runs on.
    for (std::size_t i = 0; i < r.ctx.exprs.size(); ++i) {
      const auto* call = r.ctx.exprs[i].as<Expr::Call>();
      if (call != nullptr && call->result_index == index) return ExprId(i);
    }
    ADD_FAILURE() << "no call with result " << index;
    return ExprId(0);
  }
};

File file(std::string_view source, StoreRef store = TestStoreBuilder().build()) {
  auto hooks = std::make_shared<QueueHooks>();
  ResolveSetup setup;
  setup.store = std::move(store);
  setup.hooks = hooks;
  // setup holds its own copy of the hooks pointer, so moving setup away leaves the one stored in
  // File valid.
  File f{build_only(source, std::move(setup)), hooks};
  // The tests run single steps directly on the built file, so the memo has to be given its size
  // here.
  resolve::size_memo(f.r.ctx);
  return f;
}

// ---- the queue pattern

TEST(NarrowingQueues, EmptyQueuesDoNothing) {
  File f = file("local x = 1\n");
  const std::size_t exprs = f.ctx().exprs.size();
  std::vector<VersionKey> pending;
  apply_pending_return_narrowings(f.ctx(), pending);
  apply_pending_equality_narrowings(f.ctx(), pending);
  // The event step reports whether it applied anything; false means that it gives no reason for
  // another pass.
  EXPECT_FALSE(apply_pending_event_narrowings(f.ctx()));
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(f.ctx().exprs.size(), exprs);
}

// The entry compares x with g()'s result, which the hook leaves untyped, so the entry must stay
// queued. While it is being tried the hook queues a second one. The expected order is the retried
// entry first, then the new one, and the new one is not handled in the same run: its string type
// would otherwise have put a version into pending.
TEST(NarrowingQueues, EntriesQueuedWhileAStepRunsFollowTheRetries) {
  File f = file("local function g() end\nlocal x = g()\n");
  const SymbolIndex x = f.sym("x");
  const ScopeIndex scope = f.branch_of("x");
  // Resolving the compared call queues a new comparison and gives no type.
  const EqualityRecord late{x, f.constant(S), scope};
  f.hooks->call = [&](AnalysisContext& ctx, ExprId, Expr::Call&) -> std::optional<ValueType> {
    // The hook sees an empty queue only if the step has taken the entries out before working on
    // them. The test also keeps a repeated call from queuing the entry twice.
    if (ctx.narrowing_state.equality_records.empty()) ctx.narrowing_state.equality_records.push_back(late);
    return std::nullopt;
  };
  const EqualityRecord waiting{x, f.call_with_result(0), scope};
  f.ctx().narrowing_state.equality_records = {waiting};
  std::vector<VersionKey> pending;
  apply_pending_equality_narrowings(f.ctx(), pending);
  EXPECT_EQ(f.ctx().narrowing_state.equality_records, (std::vector<EqualityRecord>{waiting, late}));
  EXPECT_TRUE(pending.empty());
}

// ---- correlated returns

constexpr const char* CORRELATED =
    "local function f() end\n"
    "local ok, v = f()\n"
    "if ok then\n"
    "  v = v\n"
    "end\n"
    "print(v)\n";

// callee is a separate constant with the function's type, not the callee expression inside the
// call. v_call is the expression for result 1 of `f()`, the one v was assigned from.
struct Correlated {
  File f;
  FunctionIndex callee_function;
  ExprId callee;
  ExprId v_call;
  ScopeIndex branch;
};

// `f` gets a return-only overload unless told otherwise; v is the second result.
Correlated correlated(bool return_only = true) {
  Correlated c{file(CORRELATED)};
  c.callee_function = c.f.function_named("f");
  if (return_only) {
    core::ResolvedOverload o;
    o.is_return_only = true;
    // The overload ties the results together: when the first is true the second is a table. That
    // link lets a test of ok say something about v.
    o.returns = {ValueType::boolean_literal(true), ValueType::table()};
    c.f.ctx().function_mut(c.callee_function).overloads.push_back(o);
  }
  c.v_call = c.f.call_with_result(1);
  // The callee as resolution will have typed it.
  c.callee = c.f.constant(ValueType::function(c.callee_function));
  // The branch: the scope of v's assignment inside it.
  c.branch = c.f.ctx().version(c.f.sym("v"), 1).scope;
  // Makes v still hold its call result. Without this answer v counts as reassigned and is not
  // narrowed.
  c.f.hooks->in_force[c.f.sym("v").value()] = c.v_call;
  return c;
}

DeferredCorrelation entry_of(Correlated& c, GroupFacts facts) {
  // The entry's start and end come from the call itself, since the place is what links an entry to
  // the call a symbol holds. Shifting the start by one is enough to break the link.
  const TextRange range = c.f.ctx().expr(c.v_call).as<Expr::Call>()->range;
  return {{{0, c.f.sym("ok")}, {1, c.f.sym("v")}}, std::move(facts), c.callee, range.start, range.end, c.branch};
}

// An entry waits while the callee has no type, or while its function has neither a return-only
// overload nor return slots. It is dropped once the callee is known to be no function, or to have
// return slots but no such overload. With the overload it is used up and adds one version of v.
TEST(ReturnNarrowings, CalleeDecidesWhetherTheEntryWaitsIsDroppedOrApplies) {
  struct Case {
    const char* what;
    std::function<void(Correlated&, DeferredCorrelation&)> arrange;
    bool waits;
    bool applies;
  };
  const std::vector<Case> cases = {
      {"untyped callee", [](Correlated& c, DeferredCorrelation& e) { e.callee = c.v_call; }, true, false},
      {"callee not a function", [](Correlated& c, DeferredCorrelation& e) { e.callee = c.f.constant(S); }, false,
       false},
      {"no return-only overload, no return slots",
       [](Correlated& c, DeferredCorrelation&) { c.f.ctx().function_mut(c.callee_function).overloads.clear(); },
       true, false},
      {"no return-only overload, return slots",
       [](Correlated& c, DeferredCorrelation&) {
         c.f.ctx().function_mut(c.callee_function).overloads.clear();
         // Which symbol fills the slot does not matter here; the case needs a list that is not
         // empty.
         c.f.ctx().function_mut(c.callee_function).rets.push_back(c.f.sym("ok"));
       },
       false, false},
      {"return-only overload", [](Correlated&, DeferredCorrelation&) {}, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Correlated c = correlated();
    DeferredCorrelation entry = entry_of(c, {{0, narrow::Truthy{}}});
    k.arrange(c, entry);
    c.f.ctx().narrowing_state.deferred_correlations = {entry};
    // Also the index of the version about to be added, as versions count from 0: with n versions
    // before the step, the new key is (v, n).
    const std::size_t before = c.f.versions("v");
    std::vector<VersionKey> pending;
    apply_pending_return_narrowings(c.f.ctx(), pending);
    EXPECT_EQ(c.f.ctx().narrowing_state.deferred_correlations.size(), k.waits ? 1u : 0u);
    EXPECT_EQ(c.f.versions("v"), before + (k.applies ? 1 : 0));
    EXPECT_EQ(pending.size(), k.applies ? 1u : 0u);
    if (!k.applies) continue;
    const SymbolVersion& added = c.f.last("v");
    // The new version belongs to the branch, so code outside it keeps the wider type.
    EXPECT_EQ(added.scope, c.branch);
    const auto* narrowed = c.f.ctx().expr(*added.source).as<Expr::OverloadReturn>();
    ASSERT_NE(narrowed, nullptr);
    EXPECT_EQ(narrowed->callee, c.callee);
    // v is result 1, and the selector on result 0 carries what the test of ok showed. Together
    // they pick the matching overload's second return.
    EXPECT_EQ(narrowed->return_index, 1u);
    EXPECT_EQ(narrowed->selectors, (std::vector<NarrowSelector>{{0, narrow::Truthy{}}}));
    EXPECT_EQ(pending[0], (VersionKey{c.f.sym("v"), before}));
  }
}

// Starting from an entry that would apply, each case breaks one condition. In the first, v at
// position 1 has a fact of its own, and ok at 0 is tested already, so no result is left to narrow.
// Entries like these are dropped rather than kept, as their callee is already known.
TEST(ReturnNarrowings, OnlyUntestedResultsStillHoldingTheCallAreNarrowed) {
  struct Case {
    const char* what;
    std::function<void(Correlated&, DeferredCorrelation&)> arrange;
  };
  const std::vector<Case> cases = {
      {"the tested position",
       [](Correlated&, DeferredCorrelation& e) { e.facts.push_back({1, narrow::NonNil{}}); }},
      {"reassigned since the call", [](Correlated& c, DeferredCorrelation&) { c.f.hooks->in_force.clear(); }},
      {"another result of the call",
       [](Correlated& c, DeferredCorrelation&) { c.f.hooks->in_force[c.f.sym("v").value()] = c.f.call_with_result(0); }},
      {"another call at another place", [](Correlated&, DeferredCorrelation& e) { e.call_start += 1; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Correlated c = correlated();
    DeferredCorrelation entry = entry_of(c, {{0, narrow::Truthy{}}});
    k.arrange(c, entry);
    c.f.ctx().narrowing_state.deferred_correlations = {entry};
    const std::size_t before = c.f.versions("v");
    std::vector<VersionKey> pending;
    apply_pending_return_narrowings(c.f.ctx(), pending);
    EXPECT_TRUE(c.f.ctx().narrowing_state.deferred_correlations.empty());
    EXPECT_EQ(c.f.versions("v"), before);
    EXPECT_TRUE(pending.empty());
  }
}

// After the if, v is a merge of two reads: the version made in the branch and the one from before
// it. The narrowed version is added later than both, so the inside read must be pointed at it, or
// the narrowing would be lost after the branch.
TEST(ReturnNarrowings, MergesAfterTheBranchReadTheNarrowedVersionAndTheMemoEmpties) {
  Correlated c = correlated();
  AnalysisContext& ctx = c.f.ctx();
  const SymbolIndex v = c.f.sym("v");
  // The merge after the branch: one member from inside it, one from before it.
  std::optional<ExprId> merge;
  // The scope check picks the merge placed in the branch's parent scope, directly after the if.
  for (const SymbolVersion& q : ctx.symbol(v).versions)
    if (q.source && ctx.expr(*q.source).as<Expr::BranchMerge>() && q.scope == *ctx.scope(c.branch).parent)
      merge = q.source;
  ASSERT_TRUE(merge) << "no merge of v after the branch";
  const std::vector<ExprId> members = ctx.expr(*merge).as<Expr::BranchMerge>()->sources.to_vector();
  // Versions are noted before the step, because it changes the member expressions in place: the
  // same ids are read again afterwards.
  std::vector<std::uint64_t> read_before;
  for (ExprId m : members) read_before.push_back(ctx.expr(m).as<Expr::SymbolRef>()->version);
  ASSERT_EQ(read_before.size(), 2u);
  // Any stored type will do. Once a merge member reads another version, memoized types may be out
  // of date, so the step has to empty the memo.
  resolve::set_memo(ctx, ExprId(0), N);

  ctx.narrowing_state.deferred_correlations = {entry_of(c, {{0, narrow::Truthy{}}})};
  std::vector<VersionKey> pending;
  apply_pending_return_narrowings(ctx, pending);
  ASSERT_EQ(pending.size(), 1u);
  const std::uint64_t narrowed = pending[0].second;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Decided by the scope of the version that was read, not by the member's position, so the
    // order of the merge's members does not matter.
    const bool inside = ctx.version(v, read_before[i]).scope == c.branch;
    EXPECT_EQ(ctx.expr(members[i]).as<Expr::SymbolRef>()->version, inside ? narrowed : read_before[i]);
  }
  EXPECT_EQ(resolve::memo_type(ctx, ExprId(0)), nullptr);
}

// The entry with two facts is queued first, yet the version with one selector comes first in
// pending. Both entries apply to v, because position 2 has no name in the entry and the hook keeps
// reporting v as holding its call.
TEST(ReturnNarrowings, EntriesWithFewerTestedResultsGoFirst) {
  Correlated c = correlated();
  DeferredCorrelation two = entry_of(c, {{0, narrow::Truthy{}}, {2, narrow::NonNil{}}});
  DeferredCorrelation one = entry_of(c, {{0, narrow::Truthy{}}});
  c.f.ctx().narrowing_state.deferred_correlations = {two, one};
  std::vector<VersionKey> pending;
  apply_pending_return_narrowings(c.f.ctx(), pending);
  ASSERT_EQ(pending.size(), 2u);
  auto selectors = [&](const VersionKey& key) {
    return c.f.ctx().expr(*c.f.ctx().version(key.first, key.second).source).as<Expr::OverloadReturn>()->selectors.size();
  };
  EXPECT_EQ(selectors(pending[0]), 1u);
  EXPECT_EQ(selectors(pending[1]), 2u);
}

// ---- equality tests

struct Equality {
  File f;
  SymbolIndex p;
  ScopeIndex branch;
  TableIndex foo;
};

Equality equality(std::string_view source = "local function g(p) print(p) end\n") {
  Equality e{file(source)};
  e.p = e.f.sym("p");
  e.branch = e.f.branch_of("p");
  TableInfo foo;
  foo.name = "Foo";
  // Taken before the push below, so it is the index the new table will get.
  e.foo = TableIndex(e.f.ctx().tables.size());
  e.f.ctx().tables.push_back(foo);
  return e;
}

// Equality with a class table, alone or in a union, narrows p to that class. Any string is
// non-nil, so equality with one proves p is present. A nilable string, nil, any or a type variable
// may be nil and proves nothing. The compared type is known in all these cases, so the entry
// leaves the queue even when it gives no fact.
TEST(EqualityNarrowings, ComparedTypeGivesClassPresenceOrNothing) {
  struct Case {
    const char* what;
    std::function<ValueType(const Equality&)> compared;
    bool class_fact;
    bool presence_fact;
  };
  const std::vector<Case> cases = {
      {"a class table", [](const Equality& e) { return ValueType::table(e.foo); }, true, false},
      {"a union with a class table", [](const Equality& e) { return either(S, ValueType::table(e.foo)); }, true,
       false},
      {"a string", [](const Equality&) { return S; }, false, true},
      {"a nilable string", [](const Equality&) { return or_nil(S); }, false, false},
      {"nil", [](const Equality&) { return NIL; }, false, false},
      {"any", [](const Equality&) { return ANY; }, false, false},
      {"a type variable", [](const Equality&) { return ValueType::type_variable("T"); }, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Equality e = equality();
    AnalysisContext& ctx = e.f.ctx();
    // Doubles as the index expected in pending: the first version added gets the old count as its
    // number.
    const std::size_t before = e.f.versions("p");
    ctx.narrowing_state.equality_records = {{e.p, e.f.constant(k.compared(e)), e.branch}};
    std::vector<VersionKey> pending;
    apply_pending_equality_narrowings(ctx, pending);
    EXPECT_TRUE(ctx.narrowing_state.equality_records.empty());
    const bool narrowed = k.class_fact || k.presence_fact;
    EXPECT_EQ(e.f.versions("p"), before + (narrowed ? 1 : 0));
    EXPECT_EQ(pending, (narrowed ? std::vector<VersionKey>{{e.p, before}} : std::vector<VersionKey>{}));
    EXPECT_EQ(ctx.facts.non_nil[e.branch].contains(FactTarget::symbol(e.p)), k.presence_fact);
    EXPECT_EQ(ctx.facts.class_eq_names[e.branch].contains(e.p), k.class_fact);
    if (k.class_fact) {
      EXPECT_EQ(ctx.facts.class_eq_names[e.branch][e.p], "Foo");
      // For the union of string and Foo the stored fact is Foo alone; the string member is left
      // out.
      EXPECT_EQ(ctx.facts.type_facts[e.branch].find(e.p)->second, ValueType::table(e.foo));
      const auto* view = ctx.expr(*e.f.last("p").source).as<Expr::NarrowByType>();
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->type, ValueType::table(e.foo));
    }
    if (k.presence_fact) { EXPECT_NE(ctx.expr(*e.f.last("p").source).as<Expr::NonNilView>(), nullptr); }
  }
}

// Two equal records must give one version and one queued key, since the second finds the fact
// already there. pending is not cleared between the halves, so its size staying at 1 shows that
// the shared name added nothing.
TEST(EqualityNarrowings, RepeatedComparisonAddsNothingAndSharedNamesAreDropped) {
  Equality e = equality("local function g(p) print(p) end\nprint(GLOBAL_X)\n");
  AnalysisContext& ctx = e.f.ctx();
  const ExprId foo = e.f.constant(ValueType::table(e.foo));
  ctx.narrowing_state.equality_records = {{e.p, foo, e.branch}, {e.p, foo, e.branch}};
  const std::size_t before = e.f.versions("p");
  std::vector<VersionKey> pending;
  apply_pending_equality_narrowings(ctx, pending);
  EXPECT_EQ(e.f.versions("p"), before + 1);
  EXPECT_EQ(pending.size(), 1u);

  const SymbolIndex shared(GLOBAL_ID_BASE);
  // A string compared with a local would give a presence fact and a version; for a shared name the
  // record is dropped without either.
  ctx.narrowing_state.equality_records = {{shared, e.f.constant(S), e.branch}};
  apply_pending_equality_narrowings(ctx, pending);
  EXPECT_TRUE(ctx.narrowing_state.equality_records.empty());
  EXPECT_FALSE(ctx.facts.non_nil[e.branch].contains(FactTarget::symbol(shared)));
  EXPECT_EQ(pending.size(), 1u);
}

// `if p == LocalClass then` where narrowing made no version: the parameter's own
// version has no source and must not be queued, or the file's resolution stops.
TEST(EqualityNarrowings, AVersionWithoutSourceIsNotQueued) {
  Equality e = equality();
  AnalysisContext& ctx = e.f.ctx();
  ctx.ir_state.narrowing_hooks = std::make_shared<NoVersionNarrowing>();
  ctx.narrowing_state.equality_records = {{e.p, e.f.constant(ValueType::table(e.foo)), e.branch}};
  std::vector<VersionKey> pending;
  apply_pending_equality_narrowings(ctx, pending);
  EXPECT_TRUE(pending.empty());
  // The class fact is kept even though no version came with it, so the branch still knows p's
  // class.
  EXPECT_EQ(ctx.facts.class_eq_names[e.branch][e.p], "Foo");

  // A fresh file runs through the whole resolution, to show that the missing version does not stop
  // it or leave it marked incomplete.
  Equality whole = equality();
  whole.f.ctx().ir_state.narrowing_hooks = std::make_shared<NoVersionNarrowing>();
  whole.f.ctx().narrowing_state.equality_records = {
      {whole.p, whole.f.constant(ValueType::table(whole.foo)), whole.branch}};
  EXPECT_NO_THROW(resolve::resolve_types(whole.f.ctx()));
  EXPECT_FALSE(whole.f.ctx().incomplete_reason.has_value());
}

// The hook presents p, q and r as results 0, 1 and 2 of one call. Narrowing p to a class narrows q
// too, but only when the callee's results are correlated. r already has a fact in the branch, so
// it gets no new version; its fact becomes a second selector for q instead.
TEST(EqualityNarrowings, ClassNarrowingCarriesOverToTheOtherResultsOfTheCall) {
  for (const CorrelationKind kind : {CorrelationKind::NoCorrelation, CorrelationKind::Deferred}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Equality e = equality("local function g(p, q, r) print(p, q, r) end\n");
    AnalysisContext& ctx = e.f.ctx();
    const SymbolIndex q = e.f.sym("q");
    // unused
    const SymbolIndex r = e.f.sym("r");
    // r already has a fact in the branch; q has none.
    ctx.facts.non_nil[e.branch].insert(FactTarget::symbol(r));
    const ExprId callee = e.f.constant(ValueType::function(std::nullopt));
    e.f.hooks->group = CorrelatedGroup{callee, {{0, e.p}, {1, q}, {2, r}}, 0, 0};
    e.f.hooks->kind = kind;
    ctx.narrowing_state.equality_records = {{e.p, e.f.constant(ValueType::table(e.foo)), e.branch}};
    const std::size_t q_before = e.f.versions("q");
    const std::size_t r_before = e.f.versions("r");
    std::vector<VersionKey> pending;
    apply_pending_equality_narrowings(ctx, pending);
    EXPECT_EQ(e.f.versions("r"), r_before);
    if (kind == CorrelationKind::NoCorrelation) {
      EXPECT_EQ(e.f.versions("q"), q_before);
      EXPECT_EQ(pending.size(), 1u);
      continue;
    }
    ASSERT_EQ(e.f.versions("q"), q_before + 1);
    ASSERT_EQ(pending.size(), 2u);
    // p's own narrowing is queued first and q's after it, which is why q is looked for at index 1.
    EXPECT_EQ(pending[1], (VersionKey{q, q_before}));
    const auto* narrowed = ctx.expr(*e.f.last("q").source).as<Expr::OverloadReturn>();
    ASSERT_NE(narrowed, nullptr);
    EXPECT_EQ(narrowed->callee, callee);
    EXPECT_EQ(narrowed->return_index, 1u);
    // p at 0 contributes its class and r at 2 its presence. q at 1 is the result being narrowed,
    // so it is not among the selectors.
    EXPECT_EQ(narrowed->selectors,
              (std::vector<NarrowSelector>{{0, narrow::ClassEq{"Foo"}}, {2, narrow::NonNil{}}}));
  }
}

// ---- event payloads

constexpr const char* HANDLER = "local function h(self, event, a, b) print(a, b) end\n";

StoreRef event_store(std::vector<std::string> payload_types) {
  TestStoreBuilder store;
  model::StoreEventPayload payload;
  for (std::string& type : payload_types) payload.params.push_back({"arg", std::move(type), false, std::nullopt});
  store.fields().event_types["FRAME_EVENT"]["PLAYER_LOGIN"] = payload;
  // Indexing alone creates the family with no events in it, which differs from a family that the
  // store does not know.
  store.fields().event_types["EMPTY_FAMILY"];
  return store.build();
}

struct Handler {
  File f;
  ScopeIndex branch;
};

// The declared position counts the handler's parameters from 0 with self included: event is 1, a
// is 2 and b is 3.
Handler handler(std::vector<std::string> payload, std::optional<EventParams> declared) {
  Handler h{file(HANDLER, event_store(std::move(payload)))};
  h.branch = h.f.branch_of("event");
  h.f.ctx().function_mut(h.f.function_named("h")).event_params = std::move(declared);
  return h;
}

// Payload types go to the parameters after the event name, in order. With the name at 1, {number,
// string, boolean} types a as number and b as string; the boolean has no parameter but is still
// recorded, giving 3 entries. With the name at 3 nothing follows, so no version is made.
TEST(EventNarrowings, PayloadParametersTakeTheEventsTypesInTheBranch) {
  struct Case {
    const char* what;
    std::vector<std::string> payload;
    std::uint64_t position;
    std::vector<std::optional<ValueType>> a_b;  // the new versions' types, none: no version
    std::size_t recorded;
  };
  const std::vector<Case> cases = {
      {"one payload parameter", {"number"}, 1, {N, std::nullopt}, 1},
      {"more payload than parameters", {"number", "string", "boolean"}, 1, {N, S}, 3},
      {"event name in the last parameter", {"number"}, 3, {std::nullopt, std::nullopt}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Handler h = handler(k.payload, EventParams{"FRAME_EVENT", k.position});
    AnalysisContext& ctx = h.f.ctx();
    // The tested symbol has to be the parameter at the declared position, so it is looked up by
    // position and not by name; at 3 it is b.
    const SymbolIndex event_param = ctx.function(h.f.function_named("h")).args[k.position];
    ctx.narrowing_state.string_equality_tests = {{"PLAYER_LOGIN", event_param, h.branch}};
    const std::size_t a_before = h.f.versions("a");
    const std::size_t b_before = h.f.versions("b");
    // True even when no parameter got a version: recording the payload for the branch counts as
    // applied.
    EXPECT_TRUE(apply_pending_event_narrowings(ctx));
    EXPECT_TRUE(ctx.narrowing_state.string_equality_tests.empty());
    const std::vector<std::pair<const char*, std::size_t>> params = {{"a", a_before}, {"b", b_before}};
    for (std::size_t i = 0; i < params.size(); ++i) {
      const auto& [name, before] = params[i];
      ASSERT_EQ(h.f.versions(name), before + (k.a_b[i] ? 1 : 0)) << name;
      if (!k.a_b[i]) continue;
      const SymbolVersion& added = h.f.last(name);
      // The type is stored directly in the version, as no expression in the source produces an
      // event argument.
      EXPECT_FALSE(added.source);
      EXPECT_EQ(added.resolved, k.a_b[i]);
      EXPECT_EQ(added.scope, h.branch);
    }
    ASSERT_TRUE(ctx.resolve.scope_event_payloads.contains(h.branch));
    EXPECT_EQ(ctx.resolve.scope_event_payloads[h.branch].size(), k.recorded);
  }
}

// A declared handler whose family or event is not in the store can gain nothing, so its test is
// dropped. Without a usable declaration the test stays queued, as happens when the position is 9
// and h has 4 parameters. Either way the step returns false, so a waiting test alone does not ask
// for another pass.
TEST(EventNarrowings, UnlistedEventsAreDroppedAndNonHandlersWait) {
  struct Case {
    const char* what;
    std::optional<EventParams> declared;
    const char* event;
    bool waits;
  };
  const std::vector<Case> cases = {
      {"unlisted event", EventParams{"FRAME_EVENT", 1}, "PLAYER_LOGOUT", false},
      {"unlisted family", EventParams{"OTHER", 1}, "PLAYER_LOGIN", false},
      {"family without events", EventParams{"EMPTY_FAMILY", 1}, "PLAYER_LOGIN", false},
      {"not a handler", std::nullopt, "PLAYER_LOGIN", true},
      {"declared position past the parameters", EventParams{"FRAME_EVENT", 9}, "PLAYER_LOGIN", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Handler h = handler({"number"}, k.declared);
    AnalysisContext& ctx = h.f.ctx();
    ctx.narrowing_state.string_equality_tests = {{k.event, h.f.sym("event"), h.branch}};
    const std::size_t before = h.f.versions("a");
    EXPECT_FALSE(apply_pending_event_narrowings(ctx));
    EXPECT_EQ(ctx.narrowing_state.string_equality_tests.size(), k.waits ? 1u : 0u);
    EXPECT_EQ(h.f.versions("a"), before);
    EXPECT_TRUE(ctx.resolve.scope_event_payloads.empty());
  }
}

// With a test queued, the first pass applies the payload and asks for another, and the second
// finds the queue empty and ends the phase, so 2 passes. Without one, a single pass is enough.
TEST(EventNarrowings, AnAppliedPayloadRunsAnotherPass) {
  for (const bool queued : {false, true}) {
    SCOPED_TRACE(queued);
    Handler h = handler({"number"}, EventParams{"FRAME_EVENT", 1});
    AnalysisContext& ctx = h.f.ctx();
    if (queued) ctx.narrowing_state.string_equality_tests = {{"PLAYER_LOGIN", h.f.sym("event"), h.branch}};
    // Read before the phase, so that the difference counts just the passes run below.
    const std::uint64_t passes = ctx.resolve_state.inner_passes;
    resolve::WorkLists lists;
    resolve::run_inner_phase(ctx, lists);
    EXPECT_EQ(ctx.resolve_state.inner_passes - passes, queued ? 2u : 1u);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
