// Symbols and versions: declarations, globals and their seeds, refinements and
// the version predicates, and the facts recorded for one scope.
#include <gtest/gtest.h>

#include "engine/analysis/names.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::sym;
using testing::TestStoreBuilder;

TEST(DeclareSymbolVersion, UndeclaredNamesBecomeRootGlobals) {
  ContextBuilder b;
  const ScopeIndex fn = b.scope(b.root());
  const ScopeIndex block = b.scope(fn);
  AnalysisContext& ctx = b.ctx();
  // The assignment sits two scopes below the root, and no scope on the way up declares G. The
  // symbol itself therefore lands in scope 0.
  const SymbolIndex g = declare_symbol_version(ctx, SymbolName::name("G"), block, DefNode{1, 2, {}}, false);
  const ScopeIndex other_fn = b.scope(b.root());
  // A second function that shares no scope with the first except the root must get the same
  // symbol, or one global would be split in two.
  EXPECT_EQ(declare_symbol_version(ctx, SymbolName::name("G"), other_fn, DefNode{}, false), g);
  const Symbol& s = ctx.symbol(g);
  EXPECT_EQ(s.scope, ScopeIndex(0));
  ASSERT_EQ(s.versions.size(), 2u);
  EXPECT_EQ(s.versions[0].scope, block);  // the version keeps the assignment's scope
  EXPECT_EQ(s.versions[1].scope, other_fn);
  // Order numbers rise across scopes, so versions written in unrelated functions can still be
  // compared.
  EXPECT_LT(s.versions[0].order, s.versions[1].order);
  EXPECT_EQ(ctx.scope(ScopeIndex(0)).symbols.at(SymbolName::name("G")), g);
  EXPECT_FALSE(ctx.local_symbols.contains(g));
}

TEST(DeclareSymbolVersion, LocalsOfTheChainTakeTheVersion) {
  ContextBuilder b;
  const ScopeIndex fn = b.scope(b.root());
  const SymbolIndex local = b.local("v", fn);
  const ScopeIndex block = b.scope(fn);
  // The search climbs from `block` to `fn` and finds the local there. It now has two versions: the
  // one from its declaration and this assignment.
  EXPECT_EQ(declare_symbol_version(b.ctx(), SymbolName::name("v"), block, DefNode{}, false), local);
  EXPECT_EQ(b.ctx().symbol(local).versions.size(), 2u);
  // A scope map holding a shared id does not capture the assignment.
  b.ctx().scope_mut(block).symbols.emplace(SymbolName::name("s"), SymbolIndex::global(0));
  // The shared id sits in the nearest scope of all, so a plain lookup would return it. Versions of
  // this file must go to a symbol the file owns, hence a new one in scope 0.
  const SymbolIndex s = declare_symbol_version(b.ctx(), SymbolName::name("s"), block, DefNode{}, false);
  EXPECT_FALSE(s.is_global());
  EXPECT_EQ(b.ctx().symbol(s).scope, ScopeIndex(0));
}

TEST(DeclareSymbolVersion, SeedingFromTheStore) {
  TestStoreBuilder store;
  // Two store globals, of which Settings alone is listed for seeding. That separates the effect of
  // the store's list from that of the `seed` argument.
  const SymbolIndex stub = store.global("Settings", {ValueType::table()});
  store.seed(stub);
  store.global("Other");
  // Each pass gets its own context, so versions added by one pass cannot raise the counts in the
  // other.
  for (bool seed : {true, false}) {
    ContextBuilder b(store.build());
    AnalysisContext& ctx = b.ctx();
    const SymbolIndex s = declare_symbol_version(ctx, SymbolName::name("Settings"), b.root(), DefNode{3, 4, {}}, seed);
    const Symbol& symbol = ctx.symbol(s);
    // Without the argument, the store's listing has no effect and the assignment's version stands
    // alone.
    if (!seed) {
      EXPECT_EQ(symbol.versions.size(), 1u);
      continue;
    }
    // Seeding puts the store's value in front as version 0 and the assignment becomes version 1.
    // The lower order number makes the seed the older of the two.
    ASSERT_EQ(symbol.versions.size(), 2u);
    const SymbolVersion& seed_version = symbol.versions[0];
    EXPECT_EQ(seed_version.scope, ScopeIndex(0));
    EXPECT_LT(seed_version.order, symbol.versions[1].order);
    EXPECT_EQ(ctx.expr(*seed_version.source), Expr(Expr::SymbolRef{stub, 0}));
    // The seed corresponds to no assignment in the file. The mark lets other code tell it apart,
    // and version_is_refinement, for one, reads this set.
    EXPECT_TRUE(ctx.synthetic_versions.contains({s, 0}));
    // A global the store does not list for seeding gets one version.
    const SymbolIndex o = declare_symbol_version(ctx, SymbolName::name("Other"), b.root(), DefNode{}, true);
    EXPECT_EQ(ctx.symbol(o).versions.size(), 1u);
  }
}

TEST(DeclareSymbol, RedeclarationAddsAMarkedVersion) {
  TestStoreBuilder store;
  store.global("print");
  ContextBuilder b(store.build());
  AnalysisContext& ctx = b.ctx();
  const auto [x, v0] = declare_symbol(ctx, SymbolName::name("x"), b.root(), DefNode{});
  // The second declaration in the same scope reuses the symbol and returns the new version's
  // index, 1. The mark on {x, 1} records that this version is a declaration and not a mere
  // assignment.
  const auto [again, v1] = declare_symbol(ctx, SymbolName::name("x"), b.root(), DefNode{});
  EXPECT_EQ(again, x);
  EXPECT_EQ(v0, 0u);
  EXPECT_EQ(v1, 1u);
  EXPECT_TRUE(ctx.marked_versions.contains({x, 1}));
  EXPECT_TRUE(ctx.local_symbols.contains(x));
  // The new symbol and the scope's entry both keep the name.
  EXPECT_EQ(ctx.symbol(x).name, SymbolName::name("x"));
  EXPECT_EQ(ctx.scope(b.root()).symbols.at(SymbolName::name("x")), x);
  // The root mapping a stub global: a new file-local symbol replaces it.
  ctx.scope_mut(b.root()).symbols.emplace(SymbolName::name("print"), SymbolIndex::global(1));
  // Version index 0 shows that a fresh symbol was made, not a version appended to the shared one.
  const auto [print, pv] = declare_symbol(ctx, SymbolName::name("print"), b.root(), DefNode{});
  EXPECT_FALSE(print.is_global());
  EXPECT_EQ(pv, 0u);
  // The scope already had an entry for this name, so the declaration has to overwrite it. An
  // insert that skips existing keys would leave the shared id in place.
  EXPECT_EQ(ctx.scope(b.root()).symbols.at(SymbolName::name("print")), print);
  EXPECT_EQ(ctx.symbol(print).name, SymbolName::name("print"));
  // Return slots are not locals.
  const auto [ret, rv] = declare_symbol(ctx, SymbolName::function_ret(FunctionIndex(0), 0), b.root(), DefNode{});
  EXPECT_FALSE(ctx.local_symbols.contains(ret));
}

// A new symbol's first version carries the definition, the declaring scope and the
// next order number, with nothing else set.
TEST(DeclareSymbol, NewSymbolStartsWithAFreshVersion) {
  ContextBuilder b;
  AnalysisContext& ctx = b.ctx();
  const ScopeIndex inner = b.scope(b.root());
  // Moves the order counter past zero. Otherwise a version whose order was left at its default
  // could pass the comparison below, which is also why the assertion on `order` stops the test.
  declare_symbol(ctx, SymbolName::name("q"), b.root(), DefNode{});
  const DefNode def{4, 9, std::nullopt};
  const std::uint32_t order = ctx.next_version_order;
  ASSERT_GT(order, 0u);
  const auto [p, v] = declare_symbol(ctx, SymbolName::name("p"), inner, def);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(ctx.next_version_order, order + 1);
  const Symbol& symbol = ctx.symbol(p);
  EXPECT_EQ(symbol.scope, inner);
  ASSERT_EQ(symbol.versions.size(), 1u);
  // Starts from a default-built version and sets three fields, so the whole-object comparison also
  // fails if declare_symbol fills in any other field.
  SymbolVersion expected;
  expected.def = def;
  expected.scope = inner;
  expected.order = order;
  EXPECT_EQ(symbol.versions[0], expected);
  EXPECT_FALSE(ctx.scope(b.root()).symbols.contains(SymbolName::name("p")));
}

TEST(SymbolVersionAt, AncestorOnlyRule) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  const ScopeIndex block = b.scope(b.root());
  // Versions of x run from 0 for the declaration through 1 here, 2 in `block` and 3 in `nested`.
  // Each query below has to skip some version that is newer than its answer.
  const std::uint64_t late_root = b.assign(x, b.root());  // after `block` opened
  const std::uint64_t own = b.assign(x, block);
  const ScopeIndex nested = b.scope(block);
  b.assign(x, nested);  // nested versions are ignored
  // Version 3 is newer but lies in a child scope, which may not have run, so the answer for
  // `block` is 2.
  EXPECT_EQ(symbol_version_at(b.ctx(), x, block), own);
  EXPECT_EQ(symbol_version_at(b.ctx(), x, b.root()), late_root);
  const ScopeIndex other = b.scope(b.root());
  // A sibling sees neither version made in `block` or below it. The newest one from its own
  // ancestors is version 1.
  EXPECT_EQ(symbol_version_at(b.ctx(), x, other), late_root);
}

TEST(Refinements, WhichSourcesNarrowTheSymbolsOwnValue) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  const SymbolIndex y = b.local("y", b.root());
  const ExprId rx = b.ref(x, 0);
  const ExprId ry = b.ref(y, 0);
  struct Case {
    const char* what;
    Expr source;
    bool refinement;
    bool assigns;
  };
  // The two predicates are not opposites. Falsy views, widenings and merges are neither, while
  // NarrowByType on y is both. Where the inner expression points matters for a truthy view, which
  // stops being a refinement when it reads y, but not for NarrowByType.
  const Case cases[] = {
      {"non-nil view of itself", Expr::NonNilView{rx}, true, false},
      {"truthy view of itself", Expr::TruthyView{rx}, true, false},
      {"class narrowing of itself", Expr::ClassNarrow{rx, ry}, true, false},
      {"truthy view of another symbol", Expr::TruthyView{ry}, false, true},
      {"falsy view of itself", Expr::FalsyView{rx}, false, false},
      {"overload return", Expr::OverloadReturn{rx, ry, 0, {}}, true, false},
      {"excluded type", Expr::NarrowExcludeType{rx, ValueType::nil()}, true, false},
      {"narrowed type", Expr::NarrowByType{ry, ValueType::string()}, true, true},
      {"widened", Expr::WidenWith{rx, ValueType::string()}, false, false},
      {"merge", Expr::BranchMerge{{rx, ry}}, false, false},
      {"unknown", Expr::Unknown{}, false, true},
      {"call return", Expr::CallReturn{ry, 0, {}}, false, true},
  };
  for (const Case& c : cases) {
    // Every case appends another version to x, and rx and ry keep reading version 0, so earlier
    // cases do not influence later ones.
    const std::uint64_t v = b.assign(x, b.root(), b.expr(c.source));
    EXPECT_EQ(version_is_refinement(b.ctx(), x, v), c.refinement) << c.what;
    EXPECT_EQ(version_assigns_value(b.ctx(), x, v), c.assigns) << c.what;
  }
  const std::uint64_t none = b.assign(x, b.root());
  EXPECT_FALSE(version_is_refinement(b.ctx(), x, none));
  EXPECT_FALSE(version_assigns_value(b.ctx(), x, none));
  // The synthetic mark is enough by itself: this version still has no source, yet it now counts as
  // a refinement.
  b.ctx().synthetic_versions.insert({x, none});
  EXPECT_TRUE(version_is_refinement(b.ctx(), x, none));
}

TEST(Versions, NilAndMarkedVersions) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  const std::uint64_t nil = b.assign(x, b.root(), b.constant(ValueType::nil()));
  const std::uint64_t number = b.assign(x, b.root(), b.constant(ValueType::number()));
  // Version 0 comes from a declaration without a value, which counts as nil just like an explicit
  // nil constant.
  EXPECT_TRUE(version_is_nil(b.ctx(), x, 0));
  EXPECT_TRUE(version_is_nil(b.ctx(), x, nil));
  EXPECT_FALSE(version_is_nil(b.ctx(), x, number));
  // With nothing marked the result is 0, the same as when version 0 is marked. Callers cannot tell
  // the two apart from the return value.
  EXPECT_EQ(latest_marked_version(b.ctx(), x, 2), 0u);
  b.ctx().marked_versions.insert({x, 0});
  EXPECT_EQ(latest_marked_version(b.ctx(), x, 0), 0u);
  EXPECT_EQ(latest_marked_version(b.ctx(), x, 2), 0u);
  b.ctx().marked_versions.insert({x, 1});
  EXPECT_EQ(latest_marked_version(b.ctx(), x, 2), 1u);
  // The upper bound is inclusive: a search from version 1 finds the mark on version 1 itself.
  EXPECT_EQ(latest_marked_version(b.ctx(), x, 1), 1u);
}

TEST(Versions, AppendedVersionsReadEarlierOnes) {
  TestStoreBuilder store;
  const SymbolIndex stub = store.global("g");
  ContextBuilder b(store.build());
  AnalysisContext& ctx = b.ctx();
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()), DefNode{7, 8, {}});
  const ScopeIndex block = b.scope(b.root());
  // The return value is the index of the appended version, here 1 after the declaration's 0.
  const auto non_nil = push_non_nil_version(ctx, x, block);
  ASSERT_EQ(non_nil, 1u);
  const SymbolVersion& v = ctx.version(x, 1);
  // The definition is carried over from the version being narrowed, so the new version still
  // points at the place where x was declared.
  EXPECT_EQ(v.def, (DefNode{7, 8, {}}));
  EXPECT_EQ(v.scope, block);
  const auto* view = ctx.expr(*v.source).as<Expr::NonNilView>();
  ASSERT_NE(view, nullptr);
  // The view reads version 0, the one before it. Reading the latest version after appending would
  // make it refer to itself.
  EXPECT_EQ(ctx.expr(view->inner), Expr(Expr::SymbolRef{x, 0}));
  // The symbol belongs to the store, which a file's analysis must not extend, so nothing is
  // appended and no index comes back.
  EXPECT_EQ(push_non_nil_version(ctx, stub, block), std::nullopt);

  // The version to read is given explicitly. Version 1 is already the latest, yet the new version
  // 2 refers to version 0.
  add_reference_version(ctx, x, 0, block);
  // Kept for the link check further down, because the calls in between replace this source.
  const ExprId reference = *ctx.version(x, 2).source;
  EXPECT_EQ(ctx.expr(reference), Expr(Expr::SymbolRef{x, 0}));
  EXPECT_FALSE(ctx.version(x, 2).link);
  add_reference_version(ctx, stub, 0, block);
  EXPECT_EQ(ctx.symbol(stub).versions.size(), 1u);

  // A later source moves the first into the empty link only.
  set_last_version_def(ctx.symbols, x, ExprId(0));
  set_last_version_def(ctx.symbols, x, ExprId(1));
  EXPECT_EQ(ctx.version(x, 2).source, ExprId(1));
  EXPECT_EQ(ctx.version(x, 2).link, reference);
  // Addresses a version by index instead of taking the last one. The constant that was its source
  // makes way in the same manner, which fills the link.
  set_version_source(ctx.symbols, x, 0, ExprId(3));
  EXPECT_EQ(ctx.version(x, 0).source, ExprId(3));
  EXPECT_TRUE(ctx.version(x, 0).link);
}

TEST(Versions, OverloadReturnVersion) {
  TestStoreBuilder store;
  const SymbolIndex stub = store.global("g");
  ContextBuilder b(store.build());
  AnalysisContext& ctx = b.ctx();
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()));
  const ScopeIndex block = b.scope(b.root());
  const ScopeIndex nested = b.scope(block);
  const ExprId call = b.constant(ValueType::any());
  const std::vector<NarrowSelector> selectors{{0, narrow::NonNil{}}};
  const AddedVersion first = add_overload_return_version(ctx, x, nested, call, 1, selectors);
  ASSERT_TRUE(first.added);
  const SymbolVersion& v = ctx.version(x, first.version);
  const ExprId narrowed = *v.source;
  // Relies on the reference being created immediately before the OverloadReturn, so that their ids
  // are adjacent. Creating another expression between the two would break this lookup.
  EXPECT_EQ(ctx.expr(ExprId(narrowed.value() - 1)), Expr(Expr::SymbolRef{x, 0}));  // the outer version
  EXPECT_EQ(ctx.expr(narrowed), Expr(Expr::OverloadReturn{ExprId(narrowed.value() - 1), call, 1, selectors}));
  EXPECT_EQ(v.scope, nested);
  // A repeat in the same scope is not merged with the first, even though its selector list is
  // empty. It becomes a version of its own with a later order.
  const AddedVersion second = add_overload_return_version(ctx, x, nested, call, 1, {});
  EXPECT_GT(ctx.version(x, second.version).order, ctx.version(x, first.version).order);
  // For a store symbol the version field is 0 but names no new version, so `added` has to be
  // tested before the index is used.
  EXPECT_EQ(add_overload_return_version(ctx, stub, nested, call, 0, selectors), (AddedVersion{false, 0}));
}

TEST(Versions, TypeListFollowsRefinementsBack) {
  ContextBuilder b;
  AnalysisContext& ctx = b.ctx();
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::any()));
  // The list is stored on version 0 alone. Neither of the next two versions carries one.
  ctx.symbol_mut(x).versions[0].alt_types = {ValueType::string()};
  const std::uint64_t narrowed = b.assign(x, b.root(), b.expr(Expr::NarrowByType{b.ref(x, 0), ValueType::string()}));
  const std::uint64_t copy = b.assign(x, b.root(), b.ref(x, narrowed));
  const IdMap<ExprId, std::vector<ValueType>> none;
  // The walk goes from `copy` to `narrowed` and on to version 0, where it finds the list holding
  // string.
  const auto* list = version_type_list(ctx, x, copy, none);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(*list, std::vector<ValueType>{ValueType::string()});
  const ExprId call = b.constant(ValueType::any());
  const std::uint64_t from_call = b.assign(x, b.root(), call);
  IdMap<ExprId, std::vector<ValueType>> candidates{{call, {ValueType::number()}}};
  // The caller's map is keyed by source expression, so the list given for `call` answers for the
  // version that has it as its source.
  EXPECT_EQ(*version_type_list(ctx, x, from_call, candidates), std::vector<ValueType>{ValueType::number()});
  // A version assigned from a call holds a new value, so the walk must not carry on to version 0's
  // older list. Without candidates there is no answer.
  EXPECT_EQ(version_type_list(ctx, x, from_call, none), nullptr);
  // The symbol has versions 0 to 3 here. An index past the end gives null instead of reading out
  // of range.
  EXPECT_EQ(version_type_list(ctx, x, 99, none), nullptr);
}

TEST(SymbolFactAt, OrderOfTheFactMaps) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  const ScopeIndex s = b.scope(b.root());
  using Kind = SymbolFact::Kind;
  EXPECT_EQ(symbol_fact_at(b.ctx(), x, s).kind, Kind::None);
  // Facts for `s` pile up from here on, so each expectation tests the newest fact against all the
  // earlier ones. The resulting precedence is class equality, falsy, truthy with non-nil,
  // comparison, then non-nil alone.
  b.facts().truthy(s, sym(x));
  EXPECT_EQ(symbol_fact_at(b.ctx(), x, s).kind, Kind::None);  // truthy alone is not reported
  b.facts().non_nil(s, sym(x));
  EXPECT_EQ(symbol_fact_at(b.ctx(), x, s).kind, Kind::Truthy);
  EXPECT_EQ(symbol_fact_at(b.ctx(), x, b.root()).kind, Kind::None);  // no walk to other scopes
  // The comparison is recorded but stays hidden, because the truthy and non-nil pair outranks it.
  // Scope `t` below has no truthy fact, and there the comparison is what gets reported.
  b.facts().comparison(s, x, OperatorCode::Less, "10");
  EXPECT_EQ(symbol_fact_at(b.ctx(), x, s).kind, Kind::Truthy);
  b.facts().falsy(s, x);
  EXPECT_EQ(symbol_fact_at(b.ctx(), x, s).kind, Kind::Falsy);
  b.facts().class_eq(s, x, "Frame");
  EXPECT_EQ(symbol_fact_at(b.ctx(), x, s), (SymbolFact{Kind::TypeIs, "Frame", 0}));
  const ScopeIndex t = b.scope(b.root());
  b.facts().non_nil(t, sym(x)).comparison(t, x, OperatorCode::GreaterEqual, "0x10");
  // A comparison is reported under the TypeIsNot kind with its literal kept as written: "0x10" is
  // not turned into a number. It also wins over the non-nil fact of the same scope.
  EXPECT_EQ(symbol_fact_at(b.ctx(), x, t), (SymbolFact{Kind::TypeIsNot, "0x10", 6}));
  const ScopeIndex u = b.scope(b.root());
  b.facts().non_nil(u, sym(x));
  EXPECT_EQ(symbol_fact_at(b.ctx(), x, u).kind, Kind::NonNil);
}

}  // namespace
}  // namespace orvane::engine::analysis
