// The type relation that needs the analysis: wrappers, enum tables, unions and
// intersections, tables against classes and shapes; comparisons that reach
// themselves end, on each thread separately.
#include <gtest/gtest.h>

#include <thread>

#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/type_relation.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;

TEST(Subtype, WrappersEnumsUnionsAndIntersections) {
  ContextBuilder b;
  TableInfo number_enum = table_of({"Level"});
  // The kind is what lets a named table stand for plain numbers in the cases below; the name and
  // the lack of fields play no part in those answers.
  number_enum.kind = TABLE_NUMBER_ENUM;
  TableInfo string_enum = table_of({"Mode"});
  string_enum.kind = TABLE_STRING_ENUM;
  const ValueType numbers = ValueType::table(b.table(number_enum));
  const ValueType strings = ValueType::table(b.table(string_enum));
  const ValueType lit = ValueType::string_literal("abc");
  struct Case {
    const char* what;
    ValueType a;
    ValueType b;
    bool holds;
  };
  // Two aliases with different names do not match even though both wrap number, but an alias is
  // opened when the target is not one. Number and the number enum fit each other in both
  // directions, while an enum does not fit a single literal, since its value could be another one.
  const std::vector<Case> cases = {
      {"aliases of other names", ValueType::opaque_alias("A", ValueType::number()),
       ValueType::opaque_alias("B", ValueType::number()), false},
      {"alias against a plain target", ValueType::opaque_alias("A", ValueType::number()), numbers, true},
      {"secret number to number enum", ValueType::secret(ValueType::number()), numbers, true},
      {"number literal to number enum", ValueType::number_literal("3"), numbers, true},
      {"number enum to number", numbers, ValueType::number(), true},
      {"number enum to number literal", numbers, ValueType::number_literal("1"), false},
      {"string enum to string", strings, ValueType::string(), true},
      {"string enum to string literal", strings, lit, false},
      {"string literal to string enum", lit, strings, true},
      {"boolean to a union", ValueType::boolean(), ValueType::union_of({ValueType::number(), ValueType::string()}),
       false},
      {"literal to case-insensitive literals", lit,
       ValueType::case_insensitive(ValueType::union_of({ValueType::string_literal("ABC"), ValueType::number()})),
       false},
      {"empty target intersection", ValueType::number(), ValueType::intersection({}), true},
      {"empty source intersection", ValueType::intersection({}), ValueType::number(), false},
      {"empty source union", ValueType::empty_union(), ValueType::number(), true},
      {"number to a union with an enum", ValueType::number(), ValueType::union_of({strings, numbers}), true},
      {"intersection member fits", ValueType::intersection({ValueType::string(), numbers}), ValueType::number(),
       true},
      {"every target member fitted", ValueType::intersection({numbers, strings}),
       ValueType::intersection({ValueType::number(), ValueType::string()}), true},
  };
  // The empty cases follow from how members are counted. A target intersection needs every member
  // satisfied and a source union needs every member to fit, so both hold when empty. A source
  // intersection needs one member that fits, so it fails when empty. In the last case numbers fits
  // number and strings fits string, each target member being met by a different source member.
  for (const Case& c : cases) EXPECT_EQ(is_subtype(b.ctx(), {}, c.a, c.b), c.holds) << c.what;
}

TEST(Subtype, TablesAgainstTables) {
  ContextBuilder b;
  const ExprId n = b.constant(ValueType::number());
  const ExprId s = b.constant(ValueType::string());
  const ValueType number = ValueType::number();
  const TableIndex base = b.table(table_of({"Base"}));
  const TableIndex derived = b.table(table_of({"Derived", {{"x", field_of(n)}}, {base}}));
  const TableIndex other = b.table(table_of({"Other"}));
  const TableIndex blank = b.table();
  TableInfo accepting;
  // The mark is the sole difference from blank: Derived is refused by the blank anonymous table
  // and accepted by this one.
  accepting.stub_mark = true;
  TableInfo open = table_of({"Open"});
  // Open fields on the source side let this class pass as Other, although the two are unrelated;
  // Derived, without the flag, is refused by the same target.
  open.open_fields = true;
  const TableIndex list_target = b.table(testing::keyed_table(number, ValueType::string()));
  const TableIndex array_like = b.table(testing::keyed_table(number, ValueType::string()));
  const TableIndex map_like = b.table(testing::keyed_table(ValueType::string(), ValueType::string()));
  const TableIndex untyped_item = b.table();
  // The item is a local whose type is not known. An unknown type is not held against the target,
  // so this table still passes as a list of strings.
  b.ctx().table_mut(untyped_item).items = {b.ref(b.local("u", b.root()), 0)};
  const TableIndex typed_items = b.table();
  // Positional items answer for number keys. Both are strings, so the table fits number to string
  // and fails number to number on the value alone.
  b.ctx().table_mut(typed_items).items = {b.constant(ValueType::string()), s};
  // This target states a key type but no value type. The blank table has no entry that could break
  // the key type, so it fits.
  const TableIndex keyed_target = b.table(testing::keyed_table(number, std::nullopt));
  TableInfo valued = table_of({"Valued"});
  // A value type on a named class does not open the class to plain values: a number is refused
  // here. The Holder class below differs in that its value type is a class, and an instance of
  // that class, or of a subclass such as Derived, is accepted.
  valued.value_type = ValueType::number();
  const TableIndex valued_class = b.table(valued);
  TableInfo holder = table_of({"Holder"});
  holder.value_type = ValueType::table(base);
  const TableIndex holder_class = b.table(holder);

  // An anonymous table keyed by two literals against a class naming those fields.
  const TableIndex by_literals = b.table(testing::keyed_table(ValueType::union_of({ValueType::string_literal("a"),
                                                                     ValueType::string_literal("b")}),
                                               number));
  FieldInfo optional = field_of(s, ValueType::string());
  optional.optional = true;
  // The literal keys supply "a" and "b" as numbers. The other three fields are missing from the
  // source and each is excused for its own reason: "c" is optional, the type of "d" includes nil,
  // and "f" is declared as a function.
  const TableIndex literal_class = b.table(table_of({"Pair", {{"a", field_of(n, number)},
                                                              {"b", field_of(n, number)},
                                                              {"c", optional},
                                                              {"d", field_of(s, ValueType::union_of({ValueType::string(), ValueType::nil()}))},
                                                              {"f", field_of(s, ValueType::function())}}}));
  // Here "z" is a plain required string with none of those excuses, so the same source fails
  // although "a" matches.
  const TableIndex strict_class = b.table(table_of({"Strict", {{"a", field_of(n, number)},
                                                               {"z", field_of(s, ValueType::string())}}}));
  // A class whose only field holds a table literal, typed before any resolution.
  const auto [inner, inner_literal] = b.table_expr();
  // The field has no declared type, so its type has to be read off the table constructor itself.
  // That gives inner, which fits a string map of inner and not a string map of numbers.
  const TableIndex literal_field_class = b.table(table_of({"Settings", {{"inner", field_of(inner_literal)}}}));
  auto t = [](TableIndex id) { return ValueType::table(id); };
  struct Case {
    const char* what;
    ValueType a;
    ValueType b;
    bool holds;
  };
  // For a union of tables one fitting member carries the rest: array_like matches the list target
  // and map_like rides along. With map_like and Derived neither fits, so the union fails.
  const std::vector<Case> cases = {
      {"subclass", t(derived), t(base), true},
      {"class with a table-literal field to a map of that table", t(literal_field_class),
       t(b.table(testing::keyed_table(ValueType::string(), t(inner)))), true},
      {"class with a table-literal field to a map of numbers", t(literal_field_class),
       t(b.table(testing::keyed_table(ValueType::string(), number))), false},
      {"unrelated classes", t(derived), t(other), false},
      {"class to a blank anonymous table", t(derived), t(blank), false},
      {"any table accepted", t(derived), t(b.table(accepting)), true},
      {"open source", t(b.table(open)), t(other), true},
      {"number to a class valued as numbers", number, t(valued_class), false},
      {"instance of the target class's value class", t(derived), t(holder_class), true},
      {"union with a map member riding along", ValueType::union_of({t(array_like), t(map_like)}), t(list_target),
       true},
      {"union without a fitting member", ValueType::union_of({t(map_like), t(derived)}), t(list_target), false},
      {"untyped item", t(untyped_item), t(list_target), true},
      {"items of the wrong type", t(typed_items), t(b.table(testing::keyed_table(number, number))), false},
      {"items of the right type", t(typed_items), t(list_target), true},
      {"empty table to a keyed target", t(blank), t(keyed_target), true},
      {"literal keys to a class", t(by_literals), t(literal_class), true},
      {"literal keys missing a required field", t(by_literals), t(strict_class), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_subtype(b.ctx(), {}, c.a, c.b), c.holds) << c.what;
}

TEST(Subtype, AnonymousTablesThatReachEachOtherEnd) {
  ContextBuilder b;
  const ValueType number = ValueType::number();
  const TableIndex a = b.table(testing::keyed_table(number, std::nullopt));
  const TableIndex a2 = b.table(testing::keyed_table(number, ValueType::table(a)));
  // Each table names the other as its value type, so the first is created without one and
  // completed once the second exists. Comparing a with t leads to a2 with t2 and from there back
  // to a with t, which would recurse without end if pairs under way were not remembered.
  b.ctx().table_mut(a).value_type = ValueType::table(a2);
  const TableIndex t = b.table(testing::keyed_table(number, std::nullopt));
  const TableIndex t2 = b.table(testing::keyed_table(number, ValueType::table(t)));
  b.ctx().table_mut(t).value_type = ValueType::table(t2);
  EXPECT_TRUE(is_subtype(b.ctx(), {}, ValueType::table(a), ValueType::table(t)));
  // A pair met again holds, but the rest of the comparison still counts.
  b.ctx().table_mut(t2).key_type = ValueType::string();
  // The keys of a and t still agree, but one step down a2 is keyed by number and t2 now by string,
  // so the whole comparison fails. The earlier true answer must not be reused, because the tables
  // were changed after it.
  EXPECT_FALSE(is_subtype(b.ctx(), {}, ValueType::table(a), ValueType::table(t)));
}

TEST(Subtype, ShapeComparisonThatReachesItselfHolds) {
  ContextBuilder b;
  const ExprId v = b.constant(ValueType::nil());
  const TableIndex node = b.table(table_of({"Node"}));
  const TableIndex shape = b.table();
  // The field is added after creation because its declared type needs the index of the very table
  // that holds it. The same goes for shape, so checking "next" asks about node and shape again
  // while that question is still open.
  b.ctx().table_mut(node).fields.insert_or_assign("next", field_of(v, ValueType::table(node)));
  b.ctx().table_mut(shape).fields.insert_or_assign("next", field_of(v, ValueType::table(shape)));
  EXPECT_TRUE(conforms_to_field_shape(b.ctx(), {}, node, shape));
  EXPECT_TRUE(is_subtype(b.ctx(), {}, ValueType::table(node), ValueType::table(shape)));
  // A required field the instance lacks fails unless nil may stand for it.
  b.ctx().table_mut(shape).fields.insert_or_assign("id", field_of(v, ValueType::number()));
  // The node gets no "id" at any point; what changes is the shape. Declared as number the missing
  // field fails, and redeclared as number or nil it passes, while "next" keeps matching through
  // the cycle.
  EXPECT_FALSE(conforms_to_field_shape(b.ctx(), {}, node, shape));
  b.ctx().table_mut(shape).fields.insert_or_assign("id", field_of(v, ValueType::union_of({ValueType::number(), ValueType::nil()})));
  EXPECT_TRUE(conforms_to_field_shape(b.ctx(), {}, node, shape));
}

TEST(Subtype, TwoThreadsCompareShapesAtOnce) {
  ContextBuilder b;
  const ExprId v = b.constant(ValueType::nil());
  // Many matching fields before the one that fails keep each comparison under way a while.
  const TableIndex node = b.table(table_of({"Node", {{"x", field_of(v, ValueType::string())}}}));
  const TableIndex shape = b.table();
  for (int i = 0; i < 30; ++i) {
    const std::string name = "f" + std::to_string(i);
    b.ctx().table_mut(node).fields.insert_or_assign(name, field_of(v, ValueType::string()));
    b.ctx().table_mut(shape).fields.insert_or_assign(name, field_of(v, ValueType::string()));
  }
  // This is the one mismatch: "x" is a string in node and a number in shape. The right answer is
  // therefore false each time, and a true can come only from a comparison cut short.
  b.ctx().table_mut(shape).fields.insert_or_assign("x", field_of(v, ValueType::number()));
  // The tables are complete before the second thread starts, and both threads read them through
  // this const reference, so the shared data needs no lock.
  const AnalysisData& data = b.ctx();
  // A set shared between threads would let one thread see the other's comparison
  // under way and answer true.
  auto compare = [&](int& wrong) {
    // Both entry points are tried in every round, because each can lead into the shape comparison.
    // Two threads make 20000 comparisons in all, which gives them many chances to overlap.
    for (int i = 0; i < 5000; ++i) {
      if (conforms_to_field_shape(data, {}, node, shape)) ++wrong;
      if (is_subtype(data, {}, ValueType::table(node), ValueType::table(shape))) ++wrong;
    }
  };
  // Each thread counts in its own variable, and the sum is read after the join, so the counters
  // themselves cannot race.
  int wrong_a = 0;
  int wrong_b = 0;
  std::thread other([&] { compare(wrong_b); });
  compare(wrong_a);
  other.join();
  EXPECT_EQ(wrong_a + wrong_b, 0);
}

TEST(Subtype, StringLiteralKeySets) {
  const ValueType a = ValueType::string_literal("a");
  const ValueType b = ValueType::string_literal("b");
  // The wrapper is dropped and the key is kept as written.
  EXPECT_EQ(string_literal_key_set(ValueType::case_insensitive(a)), (StringSet{"a"}));
  EXPECT_EQ(string_literal_key_set(ValueType::union_of({a, b})), (StringSet{"a", "b"}));
  // One member that is not a literal spoils the whole set, since string could be any key and a
  // partial set would be misleading.
  EXPECT_EQ(string_literal_key_set(ValueType::union_of({a, ValueType::string()})), std::nullopt);
  EXPECT_EQ(string_literal_key_set(ValueType::string()), std::nullopt);
  // An empty union gives nullopt and not an empty set, so a caller that gets a set can count on at
  // least one key in it.
  EXPECT_EQ(string_literal_key_set(ValueType::empty_union()), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis
