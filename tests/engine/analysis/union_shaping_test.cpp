// Shaping unions of table types: merging by name and shape, dropping covered and
// open tables, folding base classes into subclasses, owner candidates of a field,
// the expressions of a field's value.
#include <gtest/gtest.h>

#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/union_shaping.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;
using testing::TestStoreBuilder;

ValueType t(TableIndex id) { return ValueType::table(id); }

TEST(UnionShaping, DedupByNameShapeOrEquality) {
  ContextBuilder b;
  const TableIndex m1 = b.table(testing::keyed_table(ValueType::string(), ValueType::number()));
  // The same key and value types as m1 under a different index, so the two can be merged by shape
  // alone; m3 differs in its key and must stay.
  const TableIndex m2 = b.table(testing::keyed_table(ValueType::string(), ValueType::number()));
  const TableIndex m3 = b.table(testing::keyed_table(ValueType::number(), ValueType::number()));
  const TableIndex c1 = b.table(table_of({"C"}));
  const TableIndex c2 = b.table(table_of({"C"}));
  // A class named like a key text does not collide with it.
  const TableIndex tricky = b.table(table_of({"string:number"}));
  const TableIndex with_field = b.table(table_of({std::nullopt, {{"x", field_of(b.constant(ValueType::nil()))}}}));
  // Ten members go in and six come out, the first of each group keeping its place. The map m2
  // falls to m1 by shape, c2 falls to c1 by name, and the second with_field and the second number
  // fall to plain equality. A table with fields is not merged by its key and value types.
  const ValueType in = ValueType::union_unchecked({t(m1), t(c1), t(m2), t(tricky), t(c2), t(m3), t(with_field),
                                                   ValueType::number(), t(with_field), ValueType::number()});
  EXPECT_EQ(dedup_union_tables(b.ctx(), in),
            ValueType::union_of({t(m1), t(c1), t(tricky), t(m3), t(with_field), ValueType::number()}));
  // A type that is not a union passes through unchanged.
  EXPECT_EQ(dedup_union_tables(b.ctx(), t(m1)), t(m1));
}

TEST(UnionShaping, CoveredTablesGo) {
  ContextBuilder b;
  const ExprId v = b.constant(ValueType::nil());
  const TableIndex a = b.table(table_of({std::nullopt, {{"a", field_of(v)}}}));
  const TableIndex ab = b.table(table_of({std::nullopt, {{"a", field_of(v)}, {"b", field_of(v)}}}));
  const TableIndex a2 = b.table(table_of({std::nullopt, {{"a", field_of(v)}}}));
  const TableIndex empty = b.table();
  // The fields of a, {a}, are contained in {a, b}, so a goes whichever of the two comes first.
  EXPECT_EQ(drop_covered_tables(b.ctx(), {t(a), t(ab)}), std::vector<ValueType>{t(ab)});
  EXPECT_EQ(drop_covered_tables(b.ctx(), {t(ab), t(a)}), std::vector<ValueType>{t(ab)});
  // With equal field sets each covers the other, and exactly one must survive; it is the later
  // one.
  EXPECT_EQ(drop_covered_tables(b.ctx(), {t(a), t(a2)}), std::vector<ValueType>{t(a2)});
  // A table without fields would be covered by any other table, so it is exempt and stays. Members
  // that are not tables keep their place too.
  EXPECT_EQ(drop_covered_tables(b.ctx(), {t(empty), ValueType::number(), t(a)}),
            (std::vector<ValueType>{t(empty), ValueType::number(), t(a)}));
  // The file's fields on a table count.
  b.ctx().field_overlay[a].insert_or_assign("b", field_of(v));
  // With "b" and "c" added, a has {a, b, c} against {a, b}, so the outcome above is reversed and
  // ab is the one dropped.
  b.ctx().field_overlay[a].insert_or_assign("c", field_of(v));
  EXPECT_EQ(drop_covered_tables(b.ctx(), {t(a), t(ab)}), std::vector<ValueType>{t(a)});
}

TEST(UnionShaping, OpenTablesGoBesideClosedOnes) {
  TestStoreBuilder sb;
  // This table has neither name nor fields and comes from the shared store, so it must be added
  // before sb.build().
  const TableIndex open_store = sb.table();
  ContextBuilder b(sb.build());
  const TableIndex closed = b.table(table_of({"Closed"}));
  // The closed class makes the list mixed, so both the store table and the table type without an
  // index go. The number is not a table and stays.
  std::vector<ValueType> mixed = {t(closed), t(open_store), ValueType::table(), ValueType::number()};
  drop_open_tables_when_mixed(b.ctx(), mixed);
  EXPECT_EQ(mixed, (std::vector<ValueType>{t(closed), ValueType::number()}));
  std::vector<ValueType> all_open = {t(open_store), ValueType::table_shape(core::TableShape::create({}, {}))};
  // The list is edited in place, so a copy is needed to show that nothing changed. With no closed
  // table beside them, dropping the open ones would leave the list empty.
  const std::vector<ValueType> before = all_open;
  drop_open_tables_when_mixed(b.ctx(), all_open);
  EXPECT_EQ(all_open, before);
}

TEST(UnionShaping, AncestorsFoldIntoSubclasses) {
  ContextBuilder b;
  const TableIndex base = b.table(table_of({"Base"}));
  const TableIndex derived = b.table(table_of({"Derived", {}, {base}}));
  const TableIndex extra = b.table(table_of({"Extra"}));
  // The base is replaced by its subclass and the resulting duplicate collapses, leaving a single
  // Derived.
  std::vector<ValueType> types = {t(base), t(derived)};
  fold_ancestor_tables(b.ctx(), types);
  EXPECT_EQ(types, std::vector<ValueType>{t(derived)});

  // Folding also reaches inside an intersection: Base becomes Derived there, and the separate
  // Derived is then dropped because the intersection already carries it.
  types = {t(derived), ValueType::intersection({t(base), t(extra)}), ValueType::string()};
  fold_ancestor_tables(b.ctx(), types);
  EXPECT_EQ(types, (std::vector<ValueType>{ValueType::intersection({t(derived), t(extra)}), ValueType::string()}));

  // Mutual parents: neither strictly inherits, both stay.
  const TableIndex x = b.table(table_of({"X"}));
  const TableIndex y = b.table(table_of({"Y", {}, {x}}));
  // The parent can be set only now that y exists, and it closes a cycle from x to y and back.
  // Folding on ancestry alone would let each replace the other.
  b.ctx().table_mut(x).parents = {y};
  types = {t(x), t(y)};
  fold_ancestor_tables(b.ctx(), types);
  EXPECT_EQ(types, (std::vector<ValueType>{t(x), t(y)}));
}

TEST(UnionShaping, OwnerCandidatesOfAField) {
  TestStoreBuilder sb;
  const ExprId v = sb.expr(Expr::Constant{ValueType::number()});
  const TableIndex built = sb.table();
  // Declaring gives "n" a type, which makes the field firm. Loose below has "n" with a value and
  // no declared type, which makes it soft; the filter treats the two differently.
  const TableIndex declaring = sb.table(table_of({"Declaring", {{"n", field_of(v, ValueType::number())}}}));
  const TableIndex loose = sb.table(table_of({"Loose", {{"n", field_of(v)}}}));
  // This entry is what sets built apart from the other two tables: it ties the table to a global
  // symbol. It has to be in the store before sb.build().
  sb.fields().symbol_name_ids.emplace(SymbolIndex::global(0), built);
  ContextBuilder b(sb.build());
  // A candidate that declares the field with a type wins, and built, which has no "n", is dropped.
  EXPECT_EQ(filter_field_owner_candidates(b.ctx(), {built, declaring}, "n", false),
            std::vector<TableIndex>{declaring});
  // Not firmly declared and no other candidate has the field: unchanged.
  EXPECT_EQ(filter_field_owner_candidates(b.ctx(), {built, declaring}, "other", false),
            (std::vector<TableIndex>{built, declaring}));
  // A soft field elsewhere: the call-result table stays only with its own field in this file.
  EXPECT_EQ(filter_field_owner_candidates(b.ctx(), {built, loose}, "n", false), std::vector<TableIndex>{loose});
  b.ctx().field_overlay[built].insert_or_assign("n", field_of(v));
  // Now that built has its own "n" from this file, it stays beside Loose. The same call with true
  // as the last argument removes it in spite of that field.
  EXPECT_EQ(filter_field_owner_candidates(b.ctx(), {built, loose}, "n", false), (std::vector<TableIndex>{built, loose}));
  EXPECT_EQ(filter_field_owner_candidates(b.ctx(), {built, loose}, "n", true), std::vector<TableIndex>{loose});
  // A lone candidate that is not a call-result table is left alone under the stricter setting too.
  EXPECT_EQ(filter_field_owner_candidates(b.ctx(), {loose}, "n", true), std::vector<TableIndex>{loose});
}

TEST(UnionShaping, FieldValueExpressions) {
  TestStoreBuilder sb;
  // As the value of a field this expression counts as no value at all: it is left out of the list
  // and the result's flag says so, even when the caller did not ask for the others only.
  const ExprId placeholder = sb.expr(Expr::Constant{ValueType::any()});
  ContextBuilder b(sb.build());
  const ExprId value = b.constant(ValueType::number());
  const ExprId other = b.constant(ValueType::string());
  const std::vector<ExprId> others = {other};
  EXPECT_EQ(field_assigned_exprs(b.ctx(), value, others, false), (FieldAssignedExprs{{value, other}, false}));
  EXPECT_EQ(field_assigned_exprs(b.ctx(), value, others, true), (FieldAssignedExprs{{other}, true}));
  EXPECT_EQ(field_assigned_exprs(b.ctx(), placeholder, others, false), (FieldAssignedExprs{{other}, true}));
  // Asking for the others only has no effect when there are none: the value is kept, and the flag
  // stays false because nothing was left out.
  EXPECT_EQ(field_assigned_exprs(b.ctx(), value, {}, true), (FieldAssignedExprs{{value}, false}));
  // The match in place agrees with the built list: its own answer, and none for a list that differs.
  struct Case {
    ExprId value;
    std::vector<ExprId> others;
    bool others_only;
  };
  const std::vector<Case> cases = {
      {value, others, false}, {value, others, true}, {placeholder, others, false}, {value, {}, true}, {value, {}, false}};
  auto check_matches = [&](const Case& c) {
    const FieldAssignedExprs main = field_assigned_exprs(b.ctx(), c.value, c.others, c.others_only);
    // The answer has three states: nullopt for a list that differs, and otherwise the flag, so a
    // false here is still a match.
    EXPECT_EQ(field_assigned_exprs_match(b.ctx(), c.value, c.others, c.others_only, main.exprs), main.value_left_out);
    // Taking one off the end needs a list with at least one entry, which each case passed to this
    // helper has to provide.
    std::vector<ExprId> shorter(main.exprs.begin(), main.exprs.end() - 1);
    EXPECT_EQ(field_assigned_exprs_match(b.ctx(), c.value, c.others, c.others_only, shorter), std::nullopt);
    std::vector<ExprId> longer = main.exprs;
    longer.push_back(other);
    EXPECT_EQ(field_assigned_exprs_match(b.ctx(), c.value, c.others, c.others_only, longer), std::nullopt);
    std::vector<ExprId> swapped = main.exprs;
    // The replacement must differ from the entry it overwrites, so value becomes placeholder and
    // anything else becomes value. The length stays the same, which tests the comparison of
    // entries and not just of sizes.
    swapped.front() = swapped.front() == value ? placeholder : value;
    EXPECT_EQ(field_assigned_exprs_match(b.ctx(), c.value, c.others, c.others_only, swapped), std::nullopt);
  };
  for (const Case& c : cases) check_matches(c);
  // Transparent expressions are expanded into their sources.
  const ExprId either = b.expr(Expr::Binary{OperatorCode::Or, value, other});
  // The mark comes after the checks above because they expect value itself in their lists. From
  // here on the Or gives way to its operands and value adds nothing, so {other} is left, with the
  // flag still false.
  b.ctx().transparent_exprs.insert(value);
  EXPECT_EQ(field_assigned_exprs(b.ctx(), either, {}, false), (FieldAssignedExprs{{other}, false}));
  check_matches({either, {}, false});
  check_matches({either, others, true});
}

}  // namespace
}  // namespace orvane::engine::analysis
