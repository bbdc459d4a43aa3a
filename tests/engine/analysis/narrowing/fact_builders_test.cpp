// Fact builders on symbols and scopes of a small file, with hand-set context state.
#include <gtest/gtest.h>

#include "engine/analysis/narrowing/condition_walks.hpp"
#include "fact_view.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
namespace nw = narrowing;

// Calls the fact builders directly on a chosen scope and symbol, then reads back the fact maps and
// the symbol's version list. The source gives three locals assigned once, one assigned twice and a
// nested block, so scope and version count can be varied. Plain builders write into the fact maps;
// in the tests below, the forms for code after a statement also append a version to a local, whose
// expression tells what was learned. Tests of aliases, correlated lists and hidden versions set
// that state on the context by hand before calling a builder.
constexpr const char* kSource =
    "local a = 1\n"
    "local b = 2\n"
    "local c = 3\n"
    "local twice = 1\n"
    "twice = 2\n"
    "do\n"
    "  local inner = 0 -- IN\n"
    "end\n";

// googletest constructs a new fixture for each test, so facts and hand-set state never carry over.
// The names looked up here must exist in the source text, because the lookups are dereferenced
// without a check.
struct Builders : ::testing::Test {
  // The store has to declare G and Frame: one test needs a symbol that is global, another a class
  // name that resolves.
  NarrowBuilt b = build_narrowed(kSource, [] {
    TestStoreBuilder store;
    store.global("G");
    store.class_table("Frame");
    return store.build();
  }());
  // A reference into b, so b must stay declared above it; members are initialised in declaration
  // order, and the lookups below also read b.
  AnalysisContext& ctx = b.ctx;
  ScopeIndex root = b.scope_at("local a");
  ScopeIndex inner = b.scope_at("local inner");
  SymbolIndex a = *b.symbol("a", root);
  SymbolIndex bb = *b.symbol("b", root);
  SymbolIndex c = *b.symbol("c", root);
};

TEST_F(Builders, FixtureHasTwoScopes) { EXPECT_NE(root, inner); }

TEST_F(Builders, NilFactIsATypeFactOnly) {
  nw::fact_symbol_nil(ctx, inner, a);
  EXPECT_EQ(entry(ctx.facts.type_facts, inner, a), ValueType::nil());
  EXPECT_FALSE(holds(ctx.facts.non_nil, inner, sym(a)));
}

TEST_F(Builders, NonNilRecordsWithoutVersionAndAfterAddsNonNilView) {
  // Taken as a baseline because the build has already given the symbol its own versions.
  const std::size_t before = ctx.symbol(a).versions.size();
  nw::fact_symbol_non_nil(ctx, inner, a);
  EXPECT_TRUE(holds(ctx.facts.non_nil, inner, sym(a)));
  // The fact belongs to the scope passed in and does not spread to the enclosing one.
  EXPECT_FALSE(holds(ctx.facts.non_nil, root, sym(a)));
  EXPECT_EQ(ctx.symbol(a).versions.size(), before);

  nw::fact_symbol_non_nil_after(ctx, inner, bb);
  EXPECT_TRUE(holds(ctx.facts.non_nil, inner, sym(bb)));
  const Expr* view = last_version_expr(ctx, bb);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->as<Expr::NonNilView>(), nullptr);
  // The new version carries the scope given to the builder, although the symbol itself is declared
  // in the root scope.
  EXPECT_EQ(ctx.symbol(bb).versions.back().scope, inner);
}

TEST_F(Builders, SharedSymbolGetsEntriesButNoVersion) {
  const SymbolIndex g = *b.symbol("G", root);
  ASSERT_TRUE(g.is_global());
  nw::fact_symbol_non_nil_after(ctx, inner, g);
  nw::fact_symbol_truthy_after(ctx, inner, g);
  EXPECT_TRUE(holds(ctx.facts.non_nil, inner, sym(g)));
  EXPECT_TRUE(holds(ctx.facts.truthy, inner, sym(g)));
  // The mark for symbols truthy before any reassignment is also withheld from a global, even
  // though its truthy flag is set.
  EXPECT_FALSE(ctx.facts.truthy_before_assignment.contains(g));
}

TEST_F(Builders, TruthyMarksOnceTruthyOnlyForASingleVersion) {
  const SymbolIndex twice = *b.symbol("twice", root);
  nw::fact_symbol_truthy(ctx, inner, a);
  nw::fact_symbol_truthy(ctx, inner, twice);
  EXPECT_TRUE(holds(ctx.facts.truthy, inner, sym(a)));
  // A truthy value cannot be nil, so the one call sets both flags.
  EXPECT_TRUE(holds(ctx.facts.non_nil, inner, sym(a)));
  EXPECT_TRUE(ctx.facts.truthy_before_assignment.contains(a));
  // The source assigns this local twice, so its truthiness may hold for one of the values only;
  // the scope flag is still allowed, the symbol-wide mark is not.
  EXPECT_FALSE(ctx.facts.truthy_before_assignment.contains(twice));
}

TEST_F(Builders, TruthyAfterAddsTruthyViewAndSkipsTheStatementsOwnVersions) {
  // The statement being left created the second version: it does not count.
  const SymbolIndex twice = *b.symbol("twice", root);
  const auto& versions = ctx.symbol(twice).versions;
  ASSERT_EQ(versions.size(), 2u);
  // The range runs from the last version's order to one past it: with order 7 it is 7 to 8. That
  // leaves one of the two versions to count, so the single-version rule is met. The order must be
  // read before the builder runs, since the builder appends a version and back() would then be
  // that one.
  ctx.hidden_versions = HiddenVersions{true, versions.back().order, versions.back().order + 1};
  nw::fact_symbol_truthy_after(ctx, root, twice);
  ctx.hidden_versions.active = false;
  EXPECT_TRUE(ctx.facts.truthy_before_assignment.contains(twice));
  const Expr* view = last_version_expr(ctx, twice);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->as<Expr::TruthyView>(), nullptr);

}

TEST_F(Builders, TruthyAfterCountsEveryVersionOutsideAnExit) {
  const SymbolIndex twice = *b.symbol("twice", root);
  // Same call as in the test above but with no hidden range: both versions count, so the mark is
  // withheld.
  nw::fact_symbol_truthy_after(ctx, root, twice);
  EXPECT_FALSE(ctx.facts.truthy_before_assignment.contains(twice));
}

TEST_F(Builders, FalsyGoesIntoTheSymbolSet) {
  nw::fact_symbol_falsy(ctx, inner, a);
  // The falsy facts are keyed by the bare symbol, unlike the flag maps keyed by a target, hence a
  // and not sym(a).
  EXPECT_TRUE(holds(ctx.facts.falsy, inner, a));
  // Falsy covers both nil and false, so it must not be turned into a statement about nil.
  EXPECT_FALSE(holds(ctx.facts.non_nil, inner, sym(a)));
}

TEST_F(Builders, ExclusionsAccumulateAsAUnion) {
  const ValueType lit_a = ValueType::string_literal("a");
  const ValueType lit_b = ValueType::string_literal("b");
  nw::fact_symbol_excludes_type(ctx, inner, a, lit_a);
  // A first exclusion is stored as the plain type; only a second one turns the entry into a union.
  EXPECT_EQ(entry(ctx.facts.excluded_types, inner, sym(a)), lit_a);
  nw::fact_symbol_excludes_type(ctx, inner, a, lit_b);
  EXPECT_EQ(entry(ctx.facts.excluded_types, inner, sym(a)), ValueType::union_of({lit_a, lit_b}));

  // Paths accumulate in the same way, under the whole path as key: number and then string end as
  // one union for x.y.
  nw::fact_path_excludes_type(ctx, inner, a, {"x", "y"}, ValueType::number());
  nw::fact_path_excludes_type(ctx, inner, a, {"x", "y"}, ValueType::string());
  EXPECT_EQ(entry(ctx.facts.excluded_types, inner, path(a, {"x", "y"})),
            ValueType::union_of({ValueType::number(), ValueType::string()}));
}

TEST_F(Builders, ClassFactsNeedAKnownClass) {
  nw::fact_target_is_class(ctx, sym(a), "Frame", inner);
  const std::optional<ValueType> narrowed = entry(ctx.facts.narrowed_types, inner, sym(a));
  ASSERT_TRUE(narrowed);
  EXPECT_EQ(*narrowed, ValueType::table(*ctx.classes.get("Frame")));

  // A name missing from the class registry leaves no entry at all, rather than an empty or
  // placeholder type.
  nw::fact_target_is_class(ctx, path(bb, {"f"}), "NoSuchClass", inner);
  EXPECT_FALSE(entry(ctx.facts.narrowed_types, inner, path(bb, {"f"})));
}

TEST_F(Builders, NilTypeTests) {
  struct Case {
    const char* label;
    bool is;
    bool after;
    bool non_nil;
  };
  // Only the two rows with is set to false learn anything: a type other than 'nil' means the value
  // is present.
  const Case cases[] = {
      {"type(x) == 'nil' records nothing", true, false, false},
      {"type(x) ~= 'nil' records not nil", false, false, true},
      {"after: == 'nil' records nothing", true, true, false},
      {"after: ~= 'nil' records not nil", false, true, true},
  };
  for (const Case& k : cases) {
    // Each row gets its own build; otherwise a flag set by one row would still be there when a
    // later row expects none.
    NarrowBuilt fresh = build_narrowed(kSource);
    const ScopeIndex s = fresh.scope_at("local a");
    const SymbolIndex x = *fresh.symbol("a", s);
    const std::size_t before = fresh.ctx.symbol(x).versions.size();
    if (k.after)
      nw::fact_symbol_type_test_after(fresh.ctx, s, x, "nil", k.is);
    else
      nw::fact_symbol_type_test(fresh.ctx, s, x, "nil", k.is);
    EXPECT_EQ(holds(fresh.ctx.facts.non_nil, s, sym(x)), k.non_nil) << k.label;
    // The count grows only when both conditions hold: the fourth row expects before + 1, the other
    // three expect before.
    EXPECT_EQ(fresh.ctx.symbol(x).versions.size(), before + (k.after && k.non_nil ? 1 : 0)) << k.label;
  }
}

TEST_F(Builders, PathNilTypeTestAndUnknownNames) {
  nw::fact_path_type_test(ctx, inner, a, {"f"}, "nil", false);
  EXPECT_TRUE(holds(ctx.facts.non_nil, inner, path(a, {"f"})));
  nw::fact_path_type_test(ctx, inner, a, {"g"}, "nil", true);
  nw::fact_path_type_test(ctx, inner, a, {"g"}, "userdata", true);
  // Neither outcome of a test against these names is recorded: no narrowed type when it matches,
  // no exclusion when it does not.
  nw::fact_symbol_type_test(ctx, inner, bb, "userdata", true);
  nw::fact_symbol_type_test(ctx, inner, bb, "thread", false);
  EXPECT_FALSE(holds(ctx.facts.non_nil, inner, path(a, {"g"})));
  EXPECT_FALSE(entry(ctx.facts.narrowed_types, inner, path(a, {"g"})));
  EXPECT_FALSE(holds(ctx.facts.non_nil, inner, sym(bb)));
  EXPECT_FALSE(entry(ctx.facts.excluded_types, inner, sym(bb)));
}

TEST_F(Builders, NilTypeTestAliasImpliesNotNilOnlyWhenTheSubjectIsPresent) {
  // local ok = type(c) == "nil"
  ctx.ir_state.type_test_aliases[a] = TypeTestAlias{"nil", c, true};
  // True means the alias holds, so c is nil and nothing is recorded. This call has to come first:
  // the one with false sets the flag in the same scope, and the check for its absence would then
  // fail.
  nw::apply_type_test_alias(ctx, a, inner, true);
  EXPECT_FALSE(holds(ctx.facts.non_nil, inner, sym(c)));
  nw::apply_type_test_alias(ctx, a, inner, false);
  EXPECT_TRUE(holds(ctx.facts.non_nil, inner, sym(c)));

  // local present = type(c) ~= "nil", tested through the falsy builder: nothing.
  ctx.ir_state.type_test_aliases[bb] = TypeTestAlias{"nil", c, false};
  // Uses the root scope because c is already flagged in the inner one by the calls above. A falsy
  // alias here means that c is nil.
  nw::fact_symbol_falsy(ctx, root, bb);
  EXPECT_FALSE(holds(ctx.facts.non_nil, root, sym(c)));
  nw::fact_symbol_truthy(ctx, root, bb);
  EXPECT_TRUE(holds(ctx.facts.non_nil, root, sym(c)));
}

TEST_F(Builders, CorrelatedMembersBecomeNotNilWithVersions) {
  // b is in all three lists, at either position, so a is reached once and c twice.
  ctx.ir_state.correlated_groups = {{a, bb}, {c, bb}, {bb, c}};
  const std::size_t c_before = ctx.symbol(c).versions.size();
  // The plain builder adds no version for b itself, but the correlated partners do get one.
  nw::fact_symbol_non_nil(ctx, inner, bb);
  for (SymbolIndex s : {a, bb, c}) EXPECT_TRUE(holds(ctx.facts.non_nil, inner, sym(s)));
  // c shares two lists with b: processed once per list.
  EXPECT_EQ(ctx.symbol(c).versions.size(), c_before + 2);
  const Expr* view = last_version_expr(ctx, a);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->as<Expr::NonNilView>(), nullptr);
}

TEST_F(Builders, CorrelatedMembersOfAnotherGroupStayUntouched) {
  ctx.ir_state.correlated_groups = {{a, c}};
  // b is in no list here, so nothing may reach a or c.
  nw::fact_symbol_non_nil(ctx, inner, bb);
  EXPECT_FALSE(holds(ctx.facts.non_nil, inner, sym(a)));
  EXPECT_FALSE(holds(ctx.facts.non_nil, inner, sym(c)));
}

TEST_F(Builders, SecretNarrowingOfASymbol) {
  const ValueType secret = ValueType::secret(ValueType::any());
  nw::apply_secret_narrowing(ctx, nw::SecretIs{sym(a)}, inner, false);
  EXPECT_EQ(entry(ctx.facts.type_facts, inner, a), secret);

  nw::apply_secret_narrowing(ctx, nw::SecretIs{sym(bb)}, inner, true);
  // With the last argument true, a symbol gets no type fact; the narrowing is carried by a new
  // version alone.
  EXPECT_FALSE(entry(ctx.facts.type_facts, inner, bb));
  const Expr* narrowed = last_version_expr(ctx, bb);
  ASSERT_NE(narrowed, nullptr);
  ASSERT_NE(narrowed->as<Expr::NarrowByType>(), nullptr);
  EXPECT_EQ(narrowed->as<Expr::NarrowByType>()->type, secret);

  for (bool exit_mode : {false, true}) {
    // A path gets a map entry in both modes. The scope differs per pass so that the entry written
    // by the first cannot satisfy the check of the second.
    nw::apply_secret_narrowing(ctx, nw::SecretIs{path(c, {"f"})}, exit_mode ? root : inner, exit_mode);
    EXPECT_EQ(entry(ctx.facts.narrowed_types, exit_mode ? root : inner, path(c, {"f"})), secret);
  }
}

TEST_F(Builders, NotSecretExcludesSecretAny) {
  const ValueType secret = ValueType::secret(ValueType::any());
  // One condition can name several targets, and each gets its own exclusion. In this mode the
  // symbol receives a version as well as the map entry.
  nw::apply_secret_narrowing(ctx, nw::NotSecret{{sym(a), path(c, {"f", "g"})}}, inner, false);
  EXPECT_EQ(entry(ctx.facts.excluded_types, inner, sym(a)), secret);
  EXPECT_EQ(entry(ctx.facts.excluded_types, inner, path(c, {"f", "g"})), secret);
  const Expr* excluded = last_version_expr(ctx, a);
  ASSERT_NE(excluded, nullptr);
  EXPECT_NE(excluded->as<Expr::NarrowExcludeType>(), nullptr);

  // After an exit only the version records it.
  nw::apply_secret_narrowing(ctx, nw::NotSecret{{sym(bb)}}, root, true);
  EXPECT_FALSE(entry(ctx.facts.excluded_types, root, sym(bb)));
  const Expr* after = last_version_expr(ctx, bb);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->as<Expr::NarrowExcludeType>(), nullptr);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
