// Keep-or-drop rules of other analysis steps: named tables, builder ids, joined guard facts, field
// type entries, name sets, display members, cached return fields and harvested globals.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/resolve/analysis_step_filters.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/table_fixtures.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using namespace core::test;
using core::GuardCondition;
using core::GuardFact;
using core::ValueType;

// Calls each keep-or-drop rule directly on small handmade inputs and compares whole results, so
// order and repeats count wherever a list is returned. Two of the rules change an argument in
// place instead of returning a result: one adds ids to a set it is given, the other erases entries
// from a list. The rules about tables and globals read a context that each test builds for itself,
// so the tests do not depend on each other.
TEST(AnalysisStepFilters, RetainNamedTables) {
  testing::ContextBuilder b;
  const TableIndex unnamed = b.table();
  const TableIndex frame = b.table(testing::table_of({"Frame"}));
  const TableIndex button = b.table(testing::table_of({"Button"}));
  // The unnamed table stands between named ones and button appears twice, so the result shows that
  // input order and repeats survive and only the unnamed table goes.
  const std::vector<TableIndex> tables = {button, unnamed, frame, button};
  EXPECT_EQ(retain_named_tables(b.ctx(), tables), (std::vector<TableIndex>{button, frame, button}));
}

TEST(AnalysisStepFilters, BuilderIdsInBothSets) {
  const ExprId a(1), b(2), c(3), d(4);
  // The list has an entry without an id and a repeat of a. The first is passed over, and the
  // second adds nothing new to a set.
  const std::vector<std::optional<ExprId>> entries{a, std::nullopt, b, c, a};
  struct Case {
    const char* what;
    IdSet<ExprId> first, second, out_before, out_after;
  };
  const std::vector<Case> cases{
      {"only ids in both join", {a, b, d}, {b, c, d}, {}, {b}},
      {"an id in one set only is passed over", {a}, {b}, {}, {}},
      {"ids already there stay", {a}, {a}, {d}, {a, d}},
      {"an id of no entry never joins", {d}, {d}, {}, {}},
  };
  for (const Case& c : cases) {
    // The set starts with the ids it should already hold, because the rule adds to it and does not
    // clear it: {d} becomes {a, d} in the third case.
    IdSet<ExprId> out = c.out_before;
    add_builder_ids_in_both<ExprId>(entries, c.first, c.second, out);
    EXPECT_EQ(out, c.out_after) << c.what;
  }
}

TEST(AnalysisStepFilters, JoinGuardFacts) {
  // The facts differ from one another in one or two respects, such as type name, kind of
  // condition, path or variable, so a comparison that overlooks one of these joins facts that must
  // stay apart.
  const GuardFact x_string{"x", {}, GuardCondition::type_is("string")};
  const GuardFact x_number{"x", {}, GuardCondition::type_is("number")};
  const GuardFact x_not_string{"x", {}, GuardCondition::type_is_not("string")};
  const GuardFact x_truthy{"x", {}, GuardCondition::truthy()};
  const GuardFact xa_truthy{"x", {"a"}, GuardCondition::truthy()};
  const GuardFact xab_truthy{"x", {"a", "b"}, GuardCondition::truthy()};
  const GuardFact y_truthy{"y", {}, GuardCondition::truthy()};
  struct Case {
    std::vector<GuardFact> first;
    std::vector<GuardFact> second;
    std::vector<GuardFact> expected;
  };
  const std::vector<Case> cases = {
      {{x_string}, {x_number}, {}},  // same path and kind, other type name
      {{x_string}, {x_not_string}, {}},
      {{x_string, x_truthy}, {x_truthy, x_string}, {x_string, x_truthy}},  // the first list's order
      {{xa_truthy}, {xab_truthy, x_truthy}, {}},  // paths must match whole
      {{y_truthy, xa_truthy}, {xa_truthy}, {xa_truthy}},
      {{x_truthy}, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(join_guard_facts(c.first, c.second), c.expected);
}

TEST(AnalysisStepFilters, SmallListRules) {
  std::vector<std::pair<std::string, ValueType>> entries = {{"a", Num()}, {"b", Str()}, {"a", Str()}};
  // Both entries named "a" go, although their types differ.
  erase_field_types_named(entries, "a");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "b");

  // The set lists names to keep out: "x" fails because it is in the set, "y" passes, and an empty
  // set lets any name through.
  EXPECT_TRUE(name_passes_name_set({}, "x"));
  const StringSet names = {"x"};
  EXPECT_FALSE(name_passes_name_set(names, "x"));
  EXPECT_TRUE(name_passes_name_set(names, "y"));

  testing::ContextBuilder b;
  const TableIndex empty = b.table();
  const TableIndex filled = b.table(testing::table_of({std::nullopt, {{"f", testing::field_of(b.constant(Num()))}}}));
  // Only a table known to have no fields is turned away. A missing type qualifies, as does a type
  // that is no table.
  EXPECT_TRUE(qualifies_as_display_member(b.ctx(), std::nullopt));
  EXPECT_FALSE(qualifies_as_display_member(b.ctx(), Tbl(empty.value())));
  EXPECT_TRUE(qualifies_as_display_member(b.ctx(), Tbl(filled.value())));
  EXPECT_TRUE(qualifies_as_display_member(b.ctx(), Str()));
}

TEST(AnalysisStepFilters, CachedReturnFieldExprs) {
  testing::ContextBuilder b;
  const ExprId definition = b.constant(Nil());
  const ExprId later = b.constant(Num());
  FieldInfo field = testing::field_of(definition);
  // The second id lies in the global range, and the expected lists below leave it out.
  field.other_exprs = {later, ExprId(GLOBAL_ID_BASE + 4)};
  const TableIndex t = b.table(testing::table_of({std::nullopt, {{"f", field}}}));
  EXPECT_EQ(cached_return_field_exprs(b.ctx(), t, "f", false), (std::vector<ExprId>{definition, later}));
  // With the flag set, the nil definition is dropped and only the later number remains.
  EXPECT_EQ(cached_return_field_exprs(b.ctx(), t, "f", true), (std::vector<ExprId>{later}));
  EXPECT_EQ(cached_return_field_exprs(b.ctx(), t, "g", false), std::nullopt);
  FieldInfo only_nil = testing::field_of(b.constant(Nil()));
  const TableIndex nil_table = b.table(testing::table_of({std::nullopt, {{"f", only_nil}}}));
  // Dropping the nil leaves no expression at all, and that is reported as nullopt, as for a
  // missing field, not as an empty list.
  EXPECT_EQ(cached_return_field_exprs(b.ctx(), nil_table, "f", true), std::nullopt);
}

TEST(AnalysisStepFilters, GlobalEntryNamesTable) {
  testing::ContextBuilder b;
  const TableIndex t = b.table();
  const TableIndex other = b.table();
  const SymbolIndex g = b.global("G");
  // Version 0 of G holds the table only inside a union, while version 1 is exactly the table. One
  // exact version is enough for a match.
  b.resolve(g, 0, Join({Tbl(t.value()), Nil()}));
  const std::uint64_t v = b.assign(g, b.root());
  b.resolve(g, v, Tbl(t.value()));
  const SymbolIndex h = b.global("H");
  b.resolve(h, 0, Join({Tbl(t.value()), Nil()}));  // only a union holds the table
  const IdSet<SymbolIndex> none;
  const IdSet<SymbolIndex> excluded = {g};
  EXPECT_TRUE(global_entry_names_table(b.ctx(), "G", g, "", none, t));
  EXPECT_FALSE(global_entry_names_table(b.ctx(), "G", g, "", none, other));
  // G does hold the table, so these two refusals come from the skipped name and from the excluded
  // symbol set.
  EXPECT_FALSE(global_entry_names_table(b.ctx(), "G", g, "G", none, t));
  EXPECT_FALSE(global_entry_names_table(b.ctx(), "G", g, "", excluded, t));
  EXPECT_FALSE(global_entry_names_table(b.ctx(), "H", h, "", none, t));
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
