// Flavor tests in conditions, their scope flavor facts, `and` chains, flavor-guard bytes and static truth.
#include "engine/analysis/narrowing/flavor_conditions.hpp"

#include <gtest/gtest.h>

#include <string>

#include "guard_expr_lookup.hpp"
#include "engine/analysis/flavor_facts.hpp"
#include "narrowing_fixture.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::narrowing {
namespace {

using core::FlavorSet;
using testing::build_narrowed;
using testing::expr_of;
using testing::NarrowBuilt;

// These texts are spliced into the sources and also serve as search keys for the expression, so
// they have to match the source character for character.
constexpr const char* kMainline = "WOW_PROJECT_ID == WOW_PROJECT_MAINLINE";
constexpr const char* kWrath = "WOW_PROJECT_ID == WOW_PROJECT_WRATH_CLASSIC";

// A set may be present and empty, which gives 0, so a missing set needs a value that no
// combination of bits can have.
int bits_or_none(std::optional<FlavorSet> set) { return set ? set->bits() : -1; }

TEST(FlavorsInForce, ScopeFactsThenFileSettingsThenDefault) {
  const std::string src = "do\n  local a = 1\n  do\n    local b = 2\n  end\nend\n";
  NarrowBuilt b = build_narrowed(src);
  const ScopeIndex outer = b.scope_at("local a");
  const ScopeIndex inner = b.scope_at("local b");
  // Without two distinct scopes the inheritance cases below would prove nothing.
  ASSERT_NE(outer, inner);
  // No facts and no setting: retail, classic and classic_era, never forever.
  EXPECT_EQ(flavors_in_force(b.ctx, inner, 0), FlavorSet(7));
  // The settings are added from weakest to strongest without removing the earlier ones, so each
  // step shows an override: file before configuration, configuration before default.
  b.ctx.configured_flavors = FlavorSet::classic();
  EXPECT_EQ(flavors_in_force(b.ctx, inner, 0), FlavorSet::classic());
  b.ctx.file_flavors = FlavorSet::retail();
  EXPECT_EQ(flavors_in_force(b.ctx, inner, 0), FlavorSet::retail());

  // The positions 10 and 40 are chosen freely and do not correspond to offsets in the source; the
  // lookup only compares numbers. A fact applies from its position onwards.
  record_flavor_fact(b.ctx.scope_flavor_guards, outer, 10, FlavorSet::classic_era());
  record_flavor_fact(b.ctx.scope_flavor_guards, inner, 40, FlavorSet::forever());
  struct Case {
    ScopeIndex scope;
    TextSize position;
    FlavorSet expected;
  };
  // Inner scope at 30: its own entry begins at 40 and does not apply yet, so the outer entry from
  // 10 answers. From 40 on the nearer scope wins.
  const Case cases[] = {
      {outer, 9, FlavorSet::retail()},        // before the fact: the file's setting
      {outer, 10, FlavorSet::classic_era()},  // at the fact
      {inner, 30, FlavorSet::classic_era()},  // an inner scope inherits
      {inner, 40, FlavorSet::forever()},      // until its own later entry answers
      {outer, 50, FlavorSet::classic_era()},  // the inner entry does not leak out
  };
  for (const Case& c : cases) EXPECT_EQ(flavors_in_force(b.ctx, c.scope, c.position), c.expected) << c.position;
}

TEST(FlavorSetOfTest, ShapesOfTests) {
  struct Case {
    std::string condition;
    int expected;  // -1: no set
  };
  // Negation is a complement over all four flavors: 15 without 2 gives 13, and negating twice
  // leads back to 2. In the fourth case 14 joined with 1 is 15, whose complement is empty and
  // therefore reported as no set.
  const Case cases[] = {
      {kWrath, 2},
      {std::string("(") + kWrath + ")", 2},
      {std::string("not (") + kWrath + ")", 13},
      {std::string("not not (") + kWrath + ")", 2},
      // A complement over all four flavors is no set, while the recogniser answers 0.
      {"not (WOW_PROJECT_ID ~= WOW_PROJECT_MAINLINE or WOW_PROJECT_ID == WOW_PROJECT_MAINLINE)", -1},
      {"WOW_PROJECT_ID ~= WOW_PROJECT_MAINLINE or WOW_PROJECT_ID == WOW_PROJECT_MAINLINE", 15},
      {"-x", -1},
      {"true", -1},
      {"{}", -1},
  };
  for (const Case& c : cases) {
    // Each condition gets a build of its own, with `x` declared, so that the expression is found
    // by its exact text in a real `if`.
    NarrowBuilt b = build_narrowed("local x\nif " + c.condition + " then end\n");
    const std::optional<syntax::AstExpr> e = expr_of(b, c.condition);
    ASSERT_TRUE(e) << c.condition;
    EXPECT_EQ(bits_or_none(flavor_set_of_test(b.ctx, *e, ScopeIndex(0))), c.expected) << c.condition;
  }
}

TEST(RecordFlavorCondition, RecordsTheBranchSetAtTheConditionStart) {
  struct Case {
    // True for the branch entered when the condition holds, false for the one entered when it
    // fails.
    std::string condition;
    bool polarity;
    // An empty set means that the file sets nothing, so the default of three flavors is in force.
    FlavorSet file;
    int expected;  // -1: nothing recorded
  };
  // What gets recorded is the test cut down to the flavors in force. False side of the 2 test: 7
  // without 2 is 5, but under a file set of 15 it is 13. Testing for 1 under a file set of 2
  // leaves 0, which is recorded as an empty set and is not the same as recording nothing.
  const Case cases[] = {
      {kWrath, true, {}, 2},
      // The false side keeps retail and classic_era, not forever.
      {kWrath, false, {}, 5},
      {std::string("not (") + kWrath + ")", true, {}, 5},
      {std::string("not (") + kWrath + ")", false, {}, 2},
      {kWrath, false, FlavorSet(15), 13},
      {kMainline, true, FlavorSet::classic(), 0},
      {"x", true, {}, -1},
      // `and` and `or` are not taken apart.
      {std::string("x and ") + kWrath, true, {}, -1},
      {"x == 1", true, {}, -1},
  };
  for (const Case& c : cases) {
    NarrowBuilt b = build_narrowed("local x\nif " + c.condition + " then\n  local y = 1\nend\n");
    // Set after the build, so only the call below sees this setting and not the recording done
    // while building.
    b.ctx.file_flavors = c.file;
    // The build already recorded the condition under the build's settings: start afresh.
    b.ctx.scope_flavor_guards.clear();
    const std::optional<syntax::AstExpr> e = expr_of(b, c.condition);
    ASSERT_TRUE(e) << c.condition;
    const ScopeIndex branch = b.scope_at("local y");
    // The condition is read in scope 0 and the fact stored in the branch, the scope whose code
    // runs under it.
    const bool recorded = record_flavor_condition(b.ctx, *e, ScopeIndex(0), branch, c.polarity);
    // The return value tells whether a fact was stored, not whether any flavor is left: an
    // expected 0 still means true.
    EXPECT_EQ(recorded, c.expected >= 0) << c.condition;
    const std::optional<FlavorSet> set =
        flavor_set_at(b.ctx.scope_flavor_guards, b.ctx, branch, b.offset_of(c.condition));
    EXPECT_EQ(bits_or_none(set), c.expected) << c.condition;
    // Nothing is recorded before the condition.
    EXPECT_EQ(flavor_set_at(b.ctx.scope_flavor_guards, b.ctx, branch, b.offset_of(c.condition) - 1), std::nullopt);
  }
}

TEST(RecordFlavorCondition, StatementPositionAndReplacement) {
  const std::string src = std::string("if ") + kWrath + " then\nend\nif " + kMainline + " then\nend\n";
  NarrowBuilt b = build_narrowed(src);
  const std::optional<syntax::AstExpr> wrath = expr_of(b, kWrath);
  const std::optional<syntax::AstExpr> mainline = expr_of(b, kMainline);
  ASSERT_TRUE(wrath && mainline);
  const ScopeIndex root(0);
  b.ctx.ir_state.assertion_window.active = true;
  // While the window is active the fact is placed at the window's end offset and not at the start
  // of the condition, so both recordings below land on position 3.
  b.ctx.ir_state.assertion_window.end_offset = 3;
  ASSERT_TRUE(record_flavor_condition(b.ctx, *wrath, root, root, true));
  // A second recording at the same position replaces the first, and starts from it.
  ASSERT_TRUE(record_flavor_condition(b.ctx, *mainline, root, root, false));
  // The first recording leaves 7 cut with 2, which is 2. The second removes 1 from that and still
  // has 2; had it started from the default again, it would have left 6. The single entry shows
  // that equal positions do not pile up.
  const std::vector<FlavorGuard> expected = {{3, FlavorSet::classic()}};
  EXPECT_EQ(b.ctx.scope_flavor_guards.at(root), expected);
  b.ctx.ir_state.assertion_window.active = false;
  // With the window off the position is the start of the condition again, behind the entry at 3,
  // which therefore is the set this recording starts from.
  ASSERT_TRUE(record_flavor_condition(b.ctx, *mainline, root, root, true));
  // In force from the earlier fact: classic; retail is not among them.
  EXPECT_EQ(flavor_set_at(b.ctx.scope_flavor_guards, b.ctx, root, b.offset_of(kMainline)), FlavorSet::none());
}

TEST(AndChainFlavorSet, FoldsTheChainsTests) {
  const std::string mainline = kMainline;
  const std::string wrath = kWrath;
  struct Case {
    std::string condition;
    int expected;
  };
  // Tests along the chain are intersected and other operands are skipped: in the fifth case 2 cut
  // with 14 stays 2. An `or` is not entered, so its tests contribute nothing.
  const Case cases[] = {
      // 1, 2, 1: the empty intersection after the second counts as no set yet.
      {mainline + " and " + wrath + " and " + mainline, 1},
      {"x and y", 0},
      {"x and " + wrath, 2},
      {"(" + wrath + ") and x", 2},
      {"(x and " + wrath + ") and WOW_PROJECT_ID ~= WOW_PROJECT_MAINLINE", 2},
      {wrath + " or x", 0},
      {mainline, 1},
  };
  for (const Case& c : cases) {
    NarrowBuilt b = build_narrowed("local x, y\nif " + c.condition + " then end\n");
    const std::optional<syntax::AstExpr> e = expr_of(b, c.condition);
    ASSERT_TRUE(e) << c.condition;
    // Starts empty, which stands for no test met so far; the first test found is taken over
    // instead of being intersected with nothing.
    FlavorSet accumulator;
    and_chain_flavor_set(b.ctx, *e, ScopeIndex(0), accumulator);
    EXPECT_EQ(accumulator.bits(), c.expected) << c.condition;
  }
}

TEST(AndChainFlavorSet, LeftPartComesFromTheCache) {
  const std::string left = std::string("x and ") + kWrath;
  // `and` groups to the left, so `left` is the left child of `whole`, which is what lets a cached
  // answer for it be reused.
  const std::string whole = left + " and WOW_PROJECT_ID ~= WOW_PROJECT_MAINLINE";
  NarrowBuilt b = build_narrowed("local x\nif " + whole + " then end\n");
  const std::optional<syntax::AstExpr> left_expr = expr_of(b, left);
  const std::optional<syntax::AstExpr> whole_expr = expr_of(b, whole);
  ASSERT_TRUE(left_expr && whole_expr);
  const ScopeIndex root(0);
  // Held as a reference, so the entries altered below are the very ones the next call reads.
  auto& cache = b.ctx.narrowing_state.flavor_cache;

  // The lowering's row answers the left part and keeps it.
  EXPECT_EQ(cached_and_chain_flavor_set(b.ctx, *left_expr, root), FlavorSet::classic());
  ASSERT_TRUE(cache.entry);
  EXPECT_EQ(cache.entry->node, left_expr->node().index());

  // A planted answer for the left part is used as is: the walk does not enter it again.
  cache.entry->value = FlavorSet::forever().bits();
  // 8 for the left part cut with 14 for the last test is 8. Walking the left part afresh would
  // have given 2, so the planted value must have been used.
  EXPECT_EQ(cached_and_chain_flavor_set(b.ctx, *whole_expr, root), FlavorSet::forever());
  // The cell has one slot: the answer for the whole condition has taken the place of the one for
  // its left part.
  EXPECT_EQ(cache.entry->node, whole_expr->node().index());
  // The whole condition is answered from the cell now.
  cache.entry->value = FlavorSet::retail().bits();
  // Working it out would give 2, so getting 1 back proves that a matching entry is returned
  // without a new walk.
  EXPECT_EQ(cached_and_chain_flavor_set(b.ctx, *whole_expr, root), FlavorSet::retail());

  // Another scope or the other polarity misses.
  cache.entry->polarity = false;
  // The entry still holds the planted 1, but its polarity no longer fits, so the condition is
  // worked out again and gives 2.
  EXPECT_EQ(cached_and_chain_flavor_set(b.ctx, *whole_expr, root), FlavorSet::classic());
  cache.entry->scope = ScopeIndex(99);
  cache.entry->value = FlavorSet::retail().bits();
  // Node and value would do; only the scope differs, and that alone has to keep the planted 1 from
  // being returned.
  EXPECT_EQ(cached_and_chain_flavor_set(b.ctx, *whole_expr, root), FlavorSet::classic());
}

TEST(AndChainFlavorSet, BorrowedCellStops) {
  NarrowBuilt b = build_narrowed(std::string("if ") + kMainline + " then end\n");
  const std::optional<syntax::AstExpr> e = expr_of(b, kMainline);
  ASSERT_TRUE(e);
  auto& cache = b.ctx.narrowing_state.flavor_cache;
  // The call both reads the cell and writes its answer back, so neither an exclusive borrow nor a
  // reader may be outstanding.
  cache.borrow = -1;
  EXPECT_THROW(cached_and_chain_flavor_set(b.ctx, *e, ScopeIndex(0)), platform::InvariantError);
  cache.borrow = 1;
  EXPECT_THROW(cached_and_chain_flavor_set(b.ctx, *e, ScopeIndex(0)), platform::InvariantError);
}

TEST(FlavorGuardBytes, SymbolFlagsFollowAssignments) {
  struct Case {
    const char* source;
    int expected;  // isClassic's flag at the end
  };
  // An assignment of a plain value clears a flag that came from a test, as in the second case, but
  // not one given by annotation, as in the third. In the last case the negation leaves no flavor,
  // which counts as no test and sets no flag.
  const Case cases[] = {
      {"local isClassic = WOW_PROJECT_ID == WOW_PROJECT_CLASSIC\n", 4},
      {"local isClassic = WOW_PROJECT_ID == WOW_PROJECT_CLASSIC\nisClassic = false\n", 0},
      {"---@flavor-narrows classic_era\nlocal isClassic = WOW_PROJECT_ID == WOW_PROJECT_CLASSIC\n"
       "isClassic = false\n",
       4},
      {"local isClassic = 1\n", 0},
      {"local isClassic = not (WOW_PROJECT_ID ~= WOW_PROJECT_MAINLINE or WOW_PROJECT_ID == WOW_PROJECT_MAINLINE)\n",
       0},
  };
  for (const Case& c : cases) {
    NarrowBuilt b = build_narrowed(c.source);
    const std::optional<SymbolIndex> s = b.symbol("isClassic", ScopeIndex(0));
    ASSERT_TRUE(s) << c.source;
    // Read after the whole file has been built, so it reflects the last assignment and not the
    // declaration.
    EXPECT_EQ(b.ctx.symbol(*s).flag_a, c.expected) << c.source;
  }
}

TEST(FlavorGuardBytes, FindFlavorGuardSteps) {
  // `s` is declared without a value and so brings no flag of its own; the cases pass every input
  // directly.
  NarrowBuilt b = build_narrowed(std::string("local s\nlocal v = ") + kWrath + "\nlocal w = 1\n");
  const std::optional<SymbolIndex> s = b.symbol("s", ScopeIndex(0));
  const std::optional<syntax::AstExpr> test = expr_of(b, kWrath);
  const std::optional<syntax::AstExpr> plain = expr_of(b, "1");
  ASSERT_TRUE(s && test && plain);
  // Remembers which symbols owe their flag to an assigned value. Without it a later plain value
  // could not tell a flag it must drop from an annotated one it must keep.
  auto& inferred = b.ctx.narrowing_state.flavor_inferred_symbols;
  struct Case {
    const char* name;
    bool was_inferred;
    // The flag the symbol has so far, the one from the statement's annotation, and the one of a
    // called function; 0 means none.
    std::uint8_t current, annotated, call;
    std::optional<syntax::AstExpr> value;
    std::uint8_t expected;
    bool inferred_after;
  };
  // An annotation is decisive and ends the inference. Next comes a flagged call, which beats both
  // the assigned value and the old flag: 4 becomes 1. Then a test counts, and last a plain value,
  // which drops only inferred flags.
  const Case cases[] = {
      {"a test is inferred", false, 0, 0, 0, test, 2, true},
      {"a plain value keeps an annotated flag", false, 4, 0, 0, plain, 4, false},
      {"a plain value drops an inferred flag", true, 4, 0, 0, plain, 0, false},
      {"the annotation wins over a test", true, 0, 8, 0, test, 8, false},
      {"a flagged call is inferred", false, 4, 0, 1, plain, 1, true},
      {"the annotation wins over a call", false, 0, 8, 1, std::nullopt, 8, false},
      {"no value keeps the flag", false, 4, 0, 0, std::nullopt, 4, false},
  };
  for (const Case& c : cases) {
    // The set outlives the cases, so each one starts by putting it into the state its row
    // describes.
    inferred.clear();
    if (c.was_inferred) inferred.insert(*s);
    EXPECT_EQ(find_flavor_guard(b.ctx, *s, c.current, c.annotated, c.value, c.call), c.expected) << c.name;
    // The result alone is not enough: a wrong mark here would only show at the next assignment.
    EXPECT_EQ(inferred.contains(*s), c.inferred_after) << c.name;
  }
}

TEST(FlavorGuardBytes, FieldFlagsFollowAssignments) {
  NarrowBuilt b = build_narrowed(std::string("local v = ") + kWrath + "\nlocal w = 1\n");
  const std::optional<syntax::AstExpr> test = expr_of(b, kWrath);
  const std::optional<syntax::AstExpr> plain = expr_of(b, "1");
  ASSERT_TRUE(test && plain);
  // Used merely as a key for the bookkeeping; current flag and annotation are passed in by hand.
  const TableIndex t(0);
  auto& fields = b.ctx.narrowing_state.flavor_inferred_fields;
  // Arguments after the name are the current flag, the annotation and the assigned value. As
  // nothing is annotated, the test decides and the field is noted as inferred.
  EXPECT_EQ(update_field_flavor_flag(b.ctx, t, "isWrath", 0, 0, test), 2);
  EXPECT_TRUE(fields.at(t).contains("isWrath"));
  // A plain value drops the inferred flag and forgets the field.
  EXPECT_EQ(update_field_flavor_flag(b.ctx, t, "isWrath", 2, 0, plain), 0);
  // The table's whole entry has to go with its last inferred field, not just the name inside it.
  EXPECT_FALSE(fields.contains(t));
  // A flag that was not inferred survives a plain value.
  EXPECT_EQ(update_field_flavor_flag(b.ctx, t, "isWrath", 4, 0, plain), 4);
  // The statement's annotation wins and ends the inference.
  EXPECT_EQ(update_field_flavor_flag(b.ctx, t, "isWrath", 0, 0, test), 2);
  // The annotated 8 wins although the value is a test for 2. The call before it inferred the flag
  // anew, so there is a mark for the annotation to remove.
  EXPECT_EQ(update_field_flavor_flag(b.ctx, t, "isWrath", 2, 8, test), 8);
  EXPECT_FALSE(fields.contains(t));
}

TEST(FlavorGuardBytes, FieldAssignedAFlavorTestThroughTheBuild) {
  NarrowBuilt b = build_narrowed(std::string("local t = {}\nt.isRetail = ") + kMainline + "\nt.other = 1\n");
  const std::optional<SymbolIndex> t = b.symbol("t", ScopeIndex(0));
  ASSERT_TRUE(t);
  // The first version of `t` comes from its declaration, so its source is the table constructor
  // that leads to the table.
  const SymbolVersion& v = b.ctx.symbol(*t).versions.front();
  ASSERT_TRUE(v.source);
  const auto* table = b.ctx.expr(*v.source).as<Expr::TableConstructor>();
  ASSERT_NE(table, nullptr);
  const FieldInfo* field = b.ctx.table(table->table).fields.find("isRetail");
  ASSERT_NE(field, nullptr);
  // The flag is stored with the field and not with `t`, so the neighbouring field assigned a plain
  // number must remain at 0.
  EXPECT_EQ(field->flag_c, 1);
  EXPECT_EQ(b.ctx.table(table->table).fields.find("other")->flag_c, 0);
}

TEST(StaticFlavorTruth, TestsAgainstTheFlavorsInForce) {
  const std::string mainline = kMainline;
  struct Case {
    std::string condition;
    FlavorSet file;
    FlavorTruth expected;
  };
  // The flavors in force are first cut down to retail and forever. The answer is true if the test
  // covers all that remain, false if it covers none, and unknown if it covers some or nothing
  // remains. In force 9: testing for 1 covers half and is unknown, testing for 1 or 8 covers 9 and
  // is true.
  const Case cases[] = {
      {mainline, FlavorSet::retail(), FlavorTruth::True},
      {"WOW_PROJECT_ID ~= WOW_PROJECT_MAINLINE", FlavorSet::retail(), FlavorTruth::False},
      {"not (" + mainline + ")", FlavorSet::retail(), FlavorTruth::False},
      {"(" + mainline + ")", FlavorSet::retail(), FlavorTruth::True},
      {"WOW_PROJECT_ID == WOW_PROJECT_CLASSIC", FlavorSet::retail(), FlavorTruth::False},
      // The classic flavors are masked away: nothing is left to decide with.
      {mainline, FlavorSet::classic(), FlavorTruth::Unknown},
      {"WOW_PROJECT_ID == WOW_PROJECT_CLASSIC", FlavorSet::classic() | FlavorSet::classic_era(), FlavorTruth::Unknown},
      // Retail and forever in force, the test covers one of them.
      {mainline, FlavorSet::retail() | FlavorSet::forever(), FlavorTruth::Unknown},
      {mainline + " or WOW_PROJECT_ID == WOW_PROJECT_CAMELOT", FlavorSet(9), FlavorTruth::True},
      // The default set counts as retail here.
      {mainline, FlavorSet::none(), FlavorTruth::True},
      {"x", FlavorSet::retail(), FlavorTruth::Unknown},
      {"x == 1", FlavorSet::retail(), FlavorTruth::Unknown},
      {"-x", FlavorSet::retail(), FlavorTruth::Unknown},
      {"not x", FlavorSet::retail(), FlavorTruth::Unknown},
      {"unknown_global", FlavorSet::retail(), FlavorTruth::Unknown},
  };
  for (const Case& c : cases) {
    NarrowBuilt b = build_narrowed("local x\nif " + c.condition + " then end\n");
    // Only the call below is meant to see the setting; the build has already run without it.
    b.ctx.file_flavors = c.file;
    const std::optional<syntax::AstExpr> e = expr_of(b, c.condition);
    ASSERT_TRUE(e) << c.condition;
    EXPECT_EQ(static_flavor_truth(b.ctx, *e, ScopeIndex(0)), c.expected) << c.condition;
  }
}

TEST(StaticFlavorTruth, ScopeFactAtTheTestDecides) {
  const std::string src = std::string("if x then\n  if ") + kMainline + " then end\nend\n";
  NarrowBuilt b = build_narrowed(src);
  const std::optional<syntax::AstExpr> e = expr_of(b, kMainline);
  ASSERT_TRUE(e);
  const ScopeIndex branch = b.scope_at("if WOW");
  // The fact replaces the default: 2 and 8 are in force, of which 8 is left after the cut to
  // retail and forever. The test for 1 covers none of it, hence false.
  record_flavor_fact(b.ctx.scope_flavor_guards, branch, 0, FlavorSet::classic() | FlavorSet::forever());
  EXPECT_EQ(static_flavor_truth(b.ctx, *e, branch), FlavorTruth::False);
  // Starts exactly at the test, which is still early enough to apply, and being the later entry of
  // the scope it takes over from the one at 0.
  record_flavor_fact(b.ctx.scope_flavor_guards, branch, b.offset_of(kMainline), FlavorSet::retail());
  EXPECT_EQ(static_flavor_truth(b.ctx, *e, branch), FlavorTruth::True);
}

TEST(StaticFlavorTruth, StoreFunctionNameIsAlwaysTrue) {
  testing::TestStoreBuilder store;
  const FunctionIndex f = store.function();
  // This global's type names one particular function, whereas `Untyped` below has only the general
  // function type. The pair shows that the particular function is what makes the difference.
  store.global("GetThing", {core::ValueType::function(f)});
  store.global("Untyped", {core::ValueType::function()});
  NarrowBuilt b = build_narrowed("if GetThing then end\nif Untyped then end\n", store.build());
  b.ctx.file_flavors = FlavorSet::retail();
  const std::optional<syntax::AstExpr> known = expr_of(b, "GetThing");
  const std::optional<syntax::AstExpr> untyped = expr_of(b, "Untyped");
  ASSERT_TRUE(known && untyped);
  // No flavor test is involved: a global known to be a certain function is truthy as a condition,
  // so the branch is decided.
  EXPECT_EQ(static_flavor_truth(b.ctx, *known, ScopeIndex(0)), FlavorTruth::True);
  // The general type is not accepted as proof, even though it too describes a function, so the
  // condition stays open.
  EXPECT_EQ(static_flavor_truth(b.ctx, *untyped, ScopeIndex(0)), FlavorTruth::Unknown);
}

}  // namespace
}  // namespace orvane::engine::analysis::narrowing
