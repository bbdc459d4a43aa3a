// Correlated return values: which variables still hold one call's results, how the callee
// is classified, the bounded table and function resolvers, and narrowing the partners.
#include <gtest/gtest.h>

#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

namespace nw = narrowing;
using core::ValueType;

// ok and v take results 0 and 1 of the same call. The local `inside` exists only as a marker for
// the branch scope, into which the tests put facts without touching the outer scope.
constexpr std::string_view PAIR = R"(local function f() return true, {} end
local ok, v = f()
if c then
  local inside = 1
end
)";

struct Pair {
  NarrowBuilt b;
  ScopeIndex branch;
  SymbolIndex ok;
  SymbolIndex v;
};

// A source passed in must declare ok and v and contain the text `inside` in the scope of interest,
// because the lookups below are dereferenced unchecked. They also have to run before the build is
// moved into the result.
Pair pair_fixture(std::string_view source = PAIR) {
  NarrowBuilt b = build_narrowed(source);
  const ScopeIndex branch = b.scope_at("inside");
  const SymbolIndex ok = *b.symbol("ok", branch);
  const SymbolIndex v = *b.symbol("v", branch);
  return Pair{std::move(b), branch, ok, v};
}

// The reference points at an expression owned by `ctx`. With no call to refer to there is nothing
// to return, so the test run is aborted after the failure is noted.
const Expr::Call& call_held(const AnalysisContext& ctx, SymbolIndex s, ScopeIndex scope) {
  const std::optional<ExprId> held = nw::symbol_version_in_force(ctx, s, scope);
  if (!held || !ctx.expr(*held).as<Expr::Call>()) {
    ADD_FAILURE() << "no call held";
    std::abort();
  }
  return *ctx.expr(*held).as<Expr::Call>();
}

FunctionIndex callee_function(const AnalysisContext& ctx, ExprId callee) {
  // The 20 is a step budget for following references, far more than these short snippets use up.
  // The callee must resolve to a function, since the result is dereferenced.
  return *nw::function_of_expr(ctx, callee, 20);
}

// Replaces the function's overloads with a single one that only describes returns, which is what
// makes its callee count as `ReturnOverloads`.
void make_return_only(AnalysisContext& ctx, FunctionIndex f) {
  core::ResolvedOverload overload;
  overload.is_return_only = true;
  ctx.function_mut(f).overloads = {overload};
}

// The group is asked for through v but compared with the call held by ok, so either variable must
// lead to the same call. Members are listed by result index, 0 for ok and 1 for v, and the group
// also keeps the source range of the call.
TEST(CorrelatedReturns, PartnersOfOneCallFormAGroup) {
  Pair p = pair_fixture();
  const Expr::Call& first = call_held(p.b.ctx, p.ok, p.branch);
  EXPECT_EQ(first.result_index, 0u);
  EXPECT_EQ(call_held(p.b.ctx, p.v, p.branch).result_index, 1u);

  const std::optional<CorrelatedGroup> group = nw::correlated_group_of(p.b.ctx, p.v, p.branch);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->callee, first.callee);
  EXPECT_EQ(group->members, (ResultMembers{{0, p.ok}, {1, p.v}}));
  EXPECT_EQ(group->call_start, first.range.start);
  EXPECT_EQ(group->call_end, first.range.end);
}

// After `v = 1` the value in force for v is no longer a result of the call. v has no group of its
// own, and the group found through ok shrinks to ok alone.
TEST(CorrelatedReturns, AReassignedPartnerDropsOut) {
  Pair p = pair_fixture(R"(local function f() return true, {} end
local ok, v = f()
v = 1
if c then
  local inside = 1
end
)");
  const std::optional<CorrelatedGroup> group = nw::correlated_group_of(p.b.ctx, p.ok, p.branch);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->members, (ResultMembers{{0, p.ok}}));
  EXPECT_FALSE(nw::correlated_group_of(p.b.ctx, p.v, p.branch));
  EXPECT_FALSE(nw::symbol_version_in_force(p.b.ctx, p.v, p.branch));
}

// Narrowing wraps a value in views, and the lookup has to see through them to the call. It follows
// seven of them and gives up at eight, so the sizes 7 and 8 pin the limit from both sides.
TEST(CorrelatedReturns, ViewsAreFollowedForABoundedNumberOfSteps) {
  for (const std::size_t wrappers : {1u, 7u, 8u, 12u}) {
    SCOPED_TRACE(wrappers);
    Pair p = pair_fixture();
    // Read before the wrapping starts, so that it is the bare call the later lookup should arrive
    // at.
    const ExprId call = *nw::symbol_version_in_force(p.b.ctx, p.ok, p.branch);
    ExprId top = call;
    for (std::size_t i = 0; i < wrappers; ++i) top = p.b.ctx.push_expr(Expr::NonNilView{top});
    // The wrapped value becomes the newest version of ok in the branch, reusing the definition of
    // version 0, since nothing is declared anew.
    ir::append_version(p.b.ctx, p.ok, p.b.ctx.version(p.ok, 0).def, p.branch, top);
    const std::optional<ExprId> held = nw::symbol_version_in_force(p.b.ctx, p.ok, p.branch);
    if (wrappers < 8) EXPECT_EQ(held, call);
    else EXPECT_FALSE(held);
  }
}

// A callee whose overloads only describe returns correlates its results. Declared return types or
// plain constants settle that there is no correlation. The answer is deferred while something is
// still open: a function without return slots, one that passes on another call's results, or a
// method of an unknown table.
TEST(CorrelatedReturns, CalleeClassification) {
  struct Case {
    const char* name;
    const char* source;
    // Changes the callee's function before the question; may be empty.
    void (*adjust)(AnalysisContext&, FunctionIndex);
    CorrelationKind expected;
  };
  const auto none = [](AnalysisContext&, FunctionIndex) {};
  const Case cases[] = {
      {"return-only overloads", "local function f() return 1, 2 end\nlocal a, b = f()\n", make_return_only,
       CorrelationKind::ReturnOverloads},
      {"declared returns",
       "local function f() return 1, 2 end\nlocal a, b = f()\n",
       [](AnalysisContext& ctx, FunctionIndex f) { ctx.function_mut(f).return_annotations = {ValueType::number()}; },
       CorrelationKind::NoCorrelation},
      {"no return slots", "local function f() return 1, 2 end\nlocal a, b = f()\n",
       [](AnalysisContext& ctx, FunctionIndex f) { ctx.function_mut(f).rets.clear(); }, CorrelationKind::Deferred},
      {"returns constants", "local function f() return 1, 2 end\nlocal a, b = f()\n", none,
       CorrelationKind::NoCorrelation},
      {"returns a call's results", "local function f() return g() end\nlocal a, b = f()\n", none,
       CorrelationKind::Deferred},
      {"a method of a table not known yet", "local a, b = unknown.method()\n", none, CorrelationKind::Deferred},
      {"a field that is no function",
       "local t = { m = 1 }\nlocal a, b = t.m()\n", none, CorrelationKind::NoCorrelation},
      {"a field holding a function", "local t = {}\nfunction t.m() return 1, 2 end\nlocal a, b = t.m()\n",
       make_return_only, CorrelationKind::ReturnOverloads},
      {"an expression callee", "local a, b = (f or g)()\n", none, CorrelationKind::NoCorrelation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NarrowBuilt b = build_narrowed(c.source);
    const SymbolIndex a = *b.symbol("a", ScopeIndex(0));
    const Expr::Call& call = call_held(b.ctx, a, ScopeIndex(0));
    // The id is copied out before `adjust` changes the function, so the later question does not
    // depend on the reference to the call.
    const ExprId callee = call.callee;
    // Rows whose callee leads to no function, such as `unknown.method` or the field `m = 1`, skip
    // the adjustment and are classified as built.
    if (const std::optional<FunctionIndex> f = nw::function_of_expr(b.ctx, callee, 20)) c.adjust(b.ctx, *f);
    EXPECT_EQ(nw::correlated_callee_kind(b.ctx, callee), c.expected);
  }
}

// Walks through the whole propagation: a fact on ok, result 0, must give v, result 1, a new
// version that picks the return type from the overloads matching that fact.
TEST(CorrelatedReturns, FactOnOneResultNarrowsThePartners) {
  Pair p = pair_fixture();
  AnalysisContext& ctx = p.b.ctx;
  const ExprId callee = call_held(ctx, p.ok, p.branch).callee;
  // This makes the callee `ReturnOverloads`, so the partner is narrowed at once and no deferred
  // record is left behind.
  make_return_only(ctx, callee_function(ctx, callee));

  // No fact recorded yet: the group answers, nothing is narrowed.
  const std::size_t versions = ctx.symbol(p.v).versions.size();
  // The return value says that the group applies, not that something changed, so it is true even
  // before a fact exists.
  EXPECT_TRUE(nw::propagate_correlated_facts(ctx, p.ok, p.branch));
  EXPECT_EQ(ctx.symbol(p.v).versions.size(), versions);

  // A truthy name carries both facts. The group reports one fact per result, and Truthy wins
  // because it says more than NonNil.
  ctx.facts.non_nil[p.branch].insert(FactTarget::symbol(p.ok));
  ctx.facts.truthy[p.branch].insert(FactTarget::symbol(p.ok));
  EXPECT_EQ(nw::group_facts_at(ctx, {{0, p.ok}, {1, p.v}}, p.branch),
            (GroupFacts{{0, model::narrow::Truthy{}}}));
  EXPECT_TRUE(nw::propagate_correlated_facts(ctx, p.ok, p.branch));
  // Compared with the count taken before, v has gained exactly one version. The size is asserted
  // before `back()` is used as the new one.
  ASSERT_EQ(ctx.symbol(p.v).versions.size(), versions + 1);
  const SymbolVersion& made = ctx.symbol(p.v).versions.back();
  EXPECT_EQ(made.scope, p.branch);
  const auto* narrowed = ctx.expr(*made.source).as<Expr::OverloadReturn>();
  ASSERT_TRUE(narrowed);
  EXPECT_EQ(narrowed->callee, callee);
  EXPECT_EQ(narrowed->return_index, 1u);
  EXPECT_EQ(narrowed->selectors, (std::vector<NarrowSelector>{{0, model::narrow::Truthy{}}}));
  // The fallback is v as it stood before narrowing, version 0, so the earlier value is still
  // reachable from the new version.
  EXPECT_EQ(ctx.expr(narrowed->fallback), Expr(Expr::SymbolRef{p.v, 0}));
  // The tested variable keeps its own versions.
  EXPECT_TRUE(ctx.narrowing_state.deferred_correlations.empty());
}

// Each store of facts maps to its own kind of selector. The fact is put on v, so the answer must
// carry index 1 and leave ok out.
TEST(CorrelatedReturns, FactsGroupByKind) {
  Pair p = pair_fixture();
  ScopeFacts& f = p.b.ctx.facts;
  const ResultMembers members{{0, p.ok}, {1, p.v}};
  struct Case {
    const char* name;
    void (*record)(ScopeFacts&, ScopeIndex, SymbolIndex);
    model::NarrowKind expected;
  };
  const Case cases[] = {
      {"non-nil", [](ScopeFacts& f, ScopeIndex s, SymbolIndex x) { f.non_nil[s].insert(FactTarget::symbol(x)); },
       model::narrow::NonNil{}},
      {"falsy", [](ScopeFacts& f, ScopeIndex s, SymbolIndex x) { f.falsy[s].insert(x); }, model::narrow::Falsy{}},
      {"class", [](ScopeFacts& f, ScopeIndex s, SymbolIndex x) { f.class_eq_names[s].emplace(x, "Frame"); },
       model::narrow::ClassEq{"Frame"}},
      {"comparison",
       [](ScopeFacts& f, ScopeIndex s, SymbolIndex x) {
         // The store keeps the operator as a small number, while the group fact gives it back as
         // the enumerator.
         f.comparisons[s].emplace(x, Comparison{static_cast<std::uint8_t>(model::OperatorCode::Greater), "3"});
       },
       model::narrow::NumberCompare{model::OperatorCode::Greater, "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `f` refers to the facts inside the context, so this assignment clears them and each row sees
    // just the one fact it records.
    f = ScopeFacts{};
    c.record(f, p.branch, p.v);
    EXPECT_EQ(nw::group_facts_at(p.b.ctx, members, p.branch), (GroupFacts{{1, c.expected}}));
    // Only the exact scope counts.
    EXPECT_TRUE(nw::group_facts_at(p.b.ctx, members, ScopeIndex(0)).empty());
  }
}

// `unknown.call` cannot be classified yet, so v gets no version. The record keeps what a later
// decision needs: members, facts, scope and callee. Only non_nil was recorded for ok, so its fact
// is NonNil and not Truthy.
TEST(CorrelatedReturns, OpenCalleeLeavesADeferredRecord) {
  Pair p = pair_fixture("local ok, v = unknown.call()\nif c then\n  local inside = 1\nend\n");
  AnalysisContext& ctx = p.b.ctx;
  ctx.facts.non_nil[p.branch].insert(FactTarget::symbol(p.ok));
  const std::size_t versions = ctx.symbol(p.v).versions.size();
  EXPECT_TRUE(nw::propagate_correlated_facts(ctx, p.ok, p.branch));
  EXPECT_EQ(ctx.symbol(p.v).versions.size(), versions);
  ASSERT_EQ(ctx.narrowing_state.deferred_correlations.size(), 1u);
  const DeferredCorrelation& record = ctx.narrowing_state.deferred_correlations[0];
  EXPECT_EQ(record.members, (ResultMembers{{0, p.ok}, {1, p.v}}));
  EXPECT_EQ(record.facts, (GroupFacts{{0, model::narrow::NonNil{}}}));
  EXPECT_EQ(record.scope, p.branch);
  EXPECT_EQ(record.callee, call_held(ctx, p.ok, p.branch).callee);
}

// ok and v share a call, but its function returns plain constants, which means no correlation.
// `single` is the only variable on its call and has no partner to narrow. Both answer false and
// leave no deferred record.
TEST(CorrelatedReturns, NothingForUncorrelatedOrSingleResults) {
  Pair p = pair_fixture(R"(local function f() return 1, 2 end
local ok, v = f()
local single = f()
if c then
  local inside = 1
end
)");
  EXPECT_FALSE(nw::propagate_correlated_facts(p.b.ctx, p.ok, p.branch));
  EXPECT_FALSE(nw::propagate_correlated_facts(p.b.ctx, *p.b.symbol("single", p.branch), p.branch));
  EXPECT_TRUE(p.b.ctx.narrowing_state.deferred_correlations.empty());
}

TEST(CorrelatedReturns, RelatedSymbolsOfAnnotatedGroups) {
  NarrowBuilt b = build_narrowed("local a, b, c, d = 1, 2, 3, 4\n");
  const SymbolIndex a = *b.symbol("a", ScopeIndex(0));
  const SymbolIndex bb = *b.symbol("b", ScopeIndex(0));
  const SymbolIndex c = *b.symbol("c", ScopeIndex(0));
  const SymbolIndex d = *b.symbol("d", ScopeIndex(0));
  // a is in the first two groups. The first contributes b; the second contributes c, as a itself
  // and the repeated b are skipped, which gives b, c in order of discovery. d shares only the last
  // group, so it gets c.
  b.ctx.ir_state.correlated_groups = {{a, bb}, {c, a, bb}, {d, c}};
  EXPECT_EQ(nw::related_symbols(b.ctx, a), (std::vector<SymbolIndex>{bb, c}));
  EXPECT_EQ(nw::related_symbols(b.ctx, d), (std::vector<SymbolIndex>{c}));
  b.ctx.ir_state.correlated_groups.clear();
  EXPECT_TRUE(nw::related_symbols(b.ctx, a).empty());
}

// Here the groups are filled by the build from the `---@correlated` comment, which names two
// locals declared above it; the previous test sets them by hand.
TEST(CorrelatedReturns, AnnotatedGroupComesFromTheComment) {
  NarrowBuilt b = build_narrowed("local a, b = f()\n---@correlated a, b\nlocal z = 1\n");
  const SymbolIndex a = *b.symbol("a", ScopeIndex(0));
  EXPECT_EQ(nw::related_symbols(b.ctx, a), (std::vector<SymbolIndex>{*b.symbol("b", ScopeIndex(0))}));
}

TEST(BoundedResolvers, TableIdsOfAType) {
  // The function receives only a type and no context, so these ids need not belong to real tables.
  // Two different values are enough to check the order in a union.
  const TableIndex one(3);
  const TableIndex two(5);
  struct Case {
    const char* name;
    ValueType type;
    std::vector<TableIndex> expected;
  };
  const Case cases[] = {
      {"a table", ValueType::table(one), {one}},
      {"a table without id", ValueType::table(), {}},
      {"a union", ValueType::union_of({ValueType::table(one), ValueType::nil(), ValueType::table(two)}), {one, two}},
      {"no table", ValueType::string(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list starts with an unrelated id to show that results are appended. A version that
    // cleared the list first would fail even the rows that find nothing.
    std::vector<TableIndex> out{TableIndex(9)};
    nw::narrow_table_ids_of_type(c.type, out);
    std::vector<TableIndex> expected{TableIndex(9)};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected);
  }
}

// The table resolver must see through an alias and a call, and the function resolver through `make
// or other`, where only the first operand is a known function. Asking for a function where a table
// is held gives nothing.
TEST(BoundedResolvers, TablesAndFunctionsThroughReferencesAndCalls) {
  NarrowBuilt b = build_narrowed(R"(local t = {}
local function make() return t end
local alias = t
local made = make()
local either = make or other
)");
  AnalysisContext& ctx = b.ctx;
  const auto source_of = [&](std::string_view name) {
    const SymbolIndex s = *b.symbol(name, ScopeIndex(0));
    // The reference names the latest version of the symbol, whose index is one less than the
    // number of versions.
    return ctx.push_expr(Expr::SymbolRef{s, ctx.symbol(s).versions.size() - 1});
  };
  const TableIndex table = *nw::table_of_expr(ctx, source_of("t"), 20);
  EXPECT_EQ(nw::table_of_expr(ctx, source_of("alias"), 20), table);

  const FunctionIndex make = *nw::function_of_expr(ctx, source_of("make"), 20);
  EXPECT_EQ(nw::function_of_expr(ctx, source_of("either"), 20), make);
  EXPECT_FALSE(nw::function_of_expr(ctx, source_of("t"), 20));

  // A call gives the table its declared return names, and needs a step to spare.
  ctx.function_mut(make).return_annotations = {ValueType::table(table)};
  // This is the call expression itself, not a reference to `made`, so the budget is spent on the
  // call alone. One step is too few to get through it to the table.
  const ExprId made = *ctx.symbol(*b.symbol("made", ScopeIndex(0))).versions.back().source;
  EXPECT_EQ(nw::table_of_expr(ctx, made, 20), table);
  EXPECT_FALSE(nw::table_of_expr(ctx, made, 1));
}

// Neither resolver remembers an answer for a loop like this; what is checked is that each lookup
// ends and comes back empty.
TEST(BoundedResolvers, CyclesEndWithinTheBudget) {
  NarrowBuilt b = build_narrowed("local a = 1\nlocal z = 2\n");
  AnalysisContext& ctx = b.ctx;
  const SymbolIndex a = *b.symbol("a", ScopeIndex(0));
  const SymbolIndex z = *b.symbol("z", ScopeIndex(0));
  // a's version reads z's, z's reads a's.
  const ExprId to_z = ctx.push_expr(Expr::SymbolRef{z, 0});
  const ExprId to_a = ctx.push_expr(Expr::SymbolRef{a, 0});
  // Overwriting the sources of both first versions closes the loop: a leads to z and z leads back
  // to a, with no table, function or call on the way.
  ctx.symbol_mut(a).versions[0].source = to_z;
  ctx.symbol_mut(z).versions[0].source = to_a;
  EXPECT_FALSE(nw::table_of_expr(ctx, to_a, 20));
  EXPECT_FALSE(nw::function_of_expr(ctx, to_a, 20));
  EXPECT_FALSE(nw::symbol_version_in_force(ctx, a, ScopeIndex(0)));
  // Index 7 lies past the versions that a has. The resolvers must answer with nothing and not read
  // beyond the list.
  const ExprId out_of_range = ctx.push_expr(Expr::SymbolRef{a, 7});
  EXPECT_FALSE(nw::table_of_expr(ctx, out_of_range, 20));
  EXPECT_FALSE(nw::function_of_expr(ctx, out_of_range, 20));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
