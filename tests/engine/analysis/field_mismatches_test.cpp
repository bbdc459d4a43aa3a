// Field mismatches of an anonymous table against a class, the table's own answer
// for a field name, literal types, and Lua number texts.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/analysis/field_mismatches.hpp"
#include "engine/analysis/number_literal.hpp"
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

// The expected and found types stay empty for a missing field, so a comparison with the produced
// record also checks that they were left unset.
FieldMismatch missing(std::string name) { return {FieldMismatch::Kind::Missing, std::move(name), {}, {}}; }
FieldMismatch wrong(std::string name, ValueType expected, ValueType found) {
  return {FieldMismatch::Kind::WrongType, std::move(name), std::move(expected), std::move(found)};
}

TEST(LiteralTypes, OneLiteralAloneOrBesideNil) {
  const ValueType x = ValueType::string_literal("x");
  const ValueType one = ValueType::number_literal("1");
  const ValueType nil_x = ValueType::union_of({ValueType::nil(), x});
  const ValueType two = ValueType::union_of({x, ValueType::string_literal("y")});
  // The function returns a pointer, null when there is no single literal, so the positive cases
  // are dereferenced before comparing.
  EXPECT_EQ(*literal_type_of(x), x);
  EXPECT_EQ(*literal_type_of(one), one);
  EXPECT_EQ(*literal_type_of(ValueType::boolean_literal(false)), ValueType::boolean_literal(false));
  EXPECT_EQ(*literal_type_of(nil_x), x);
  // Two different literals leave no single answer, and a literal beside a wide type such as number
  // gives none either. Nil is the one companion that is ignored.
  EXPECT_EQ(literal_type_of(two), nullptr);
  EXPECT_EQ(literal_type_of(ValueType::string()), nullptr);
  EXPECT_EQ(literal_type_of(ValueType::boolean()), nullptr);
  EXPECT_EQ(literal_type_of(ValueType::union_of({x, ValueType::number()})), nullptr);
}

TEST(OwnFieldType, FieldsThenBracketedPositions) {
  ContextBuilder b;
  // u has no source and no resolved type, so a field holding it exists but cannot be typed. The
  // result is Untyped, which differs from the default result for a name the table does not have.
  const ExprId untyped = b.ref(b.local("u", b.root()), 0);
  TableInfo t;
  t.fields.insert_or_assign("f", field_of(b.constant(ValueType::number())));
  t.fields.insert_or_assign("g", field_of(untyped));
  // The items stand for positions 1 and 2, so "[3]" is the first one past them and falls back to
  // the table's value type, boolean.
  t.items = {b.constant(ValueType::string()), untyped};
  t.value_type = ValueType::boolean();
  using K = OwnFieldType::Kind;
  struct Case {
    const char* name;
    OwnFieldType expected;
  };
  // A leading plus is accepted, so "[+1]" reads item 1. Zero, negative positions, a sign alone,
  // trailing letters, empty brackets and a number too large to hold all give the default result
  // and never reach the value type.
  const std::vector<Case> cases = {
      {"f", {K::Type, ValueType::number()}}, {"g", {K::Untyped, {}}},
      {"[1]", {K::Type, ValueType::string()}}, {"[+1]", {K::Type, ValueType::string()}},
      {"[2]", {K::Untyped, {}}}, {"[3]", {K::Type, ValueType::boolean()}},
      {"[0]", {}}, {"[+]", {}}, {"[-]", {}}, {"[-1]", {}}, {"[1x]", {}}, {"[]", {}},
      {"[99999999999999999999999]", {}}, {"h", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(own_field_type(b.ctx(), {}, t, c.name), c.expected) << c.name;
  // Past the items the value type counts only when numbers may be keys.
  t.key_type = ValueType::string();
  EXPECT_EQ(own_field_type(b.ctx(), {}, t, "[3]"), OwnFieldType{});
  t.key_type = ValueType::number();
  // The same name has now run with three key types: unset and number both lead to the value type,
  // and string does not.
  EXPECT_EQ(own_field_type(b.ctx(), {}, t, "[3]").kind, K::Type);
}

TEST(FieldMismatches, ClassFieldsInOrderAgainstTheTable) {
  ContextBuilder b;
  const ExprId n = b.constant(ValueType::number());
  FieldInfo optional = field_of(n, ValueType::string());
  optional.optional = true;
  // A union with nil makes a field as dispensable as the optional flag does: the table has neither
  // "opt" nor "maybe" and neither is reported.
  const ValueType maybe = ValueType::union_of({ValueType::number(), ValueType::nil()});
  // "over" is a number here and a string on C. The table holds a string, so the field passes only
  // if the class's own declaration replaces the parent's.
  const TableIndex parent = b.table(table_of({"P", {{"inherited", field_of(n, ValueType::number())},
                                                   {"over", field_of(n, ValueType::number())}}}));
  const TableIndex cls = b.table(table_of({"C", {{"req", field_of(n, ValueType::string())},
                                                 {"opt", optional},
                                                 {"maybe", field_of(n, maybe)},
                                                 {"lit", field_of(n, ValueType::number_literal("1"))},
                                                 {"word", field_of(n, ValueType::string_literal("on"))},
                                                 {"flag", field_of(n, ValueType::boolean_literal(true))},
                                                 {"over", field_of(n, ValueType::string())},
                                                 {"untyped_here", field_of(n, ValueType::string())},
                                                 {"nil_here", field_of(n, ValueType::string())}},
                                          {parent}}));
  const ExprId one_point_zero = b.constant(ValueType::number_literal("1.0"));
  // The literal's text is registered apart from its type. The comparison reads it from here:
  // replacing just this entry at the end of the test changes the found type to "2".
  b.ctx().number_values.emplace(one_point_zero, "1.0");
  const ExprId word = b.constant(ValueType::string_literal("ON"));
  b.ctx().string_values.emplace(word, "ON");
  const ExprId yes = b.constant(ValueType::boolean_literal(true));
  b.ctx().boolean_values.emplace(yes, true);
  // The class asks for strings in "untyped_here" and "nil_here", yet neither value is reported:
  // one has no known type and the other is nil.
  const TableIndex table = b.table(table_of({std::nullopt, {{"inherited", field_of(b.constant(ValueType::string()))},
                                                          {"lit", field_of(one_point_zero)},
                                                          {"word", field_of(word)},
                                                          {"flag", field_of(yes)},
                                                          {"over", field_of(b.constant(ValueType::string()))},
                                                          {"untyped_here", field_of(b.ref(b.local("u", b.root()), 0))},
                                                          {"nil_here", field_of(b.constant(ValueType::nil()))}}}));
  // Parent fields come first, then the class's own in declaration order. "lit" passes because 1.0
  // equals 1 as a number, and "flag" because both are true, but strings compare by exact text, so
  // "ON" fails against "on".
  const std::vector<FieldMismatch> expected = {
      wrong("inherited", ValueType::number(), ValueType::string()),
      missing("req"),
      wrong("word", ValueType::string_literal("on"), ValueType::string_literal("ON")),
  };
  EXPECT_EQ(field_mismatches(b.ctx(), {}, table, cls), expected);
  EXPECT_FALSE(has_no_field_mismatches(b.ctx(), {}, table, cls));

  // 1.0 matches 1, 2 does not.
  b.ctx().number_values[one_point_zero] = "2";
  // "lit" is declared before "word", so the new mismatch takes index 2, after "inherited" and
  // "req".
  EXPECT_EQ(field_mismatches(b.ctx(), {}, table, cls).at(2),
            wrong("lit", ValueType::number_literal("1"), ValueType::number_literal("2")));
}

TEST(FieldMismatches, CompareTableShapesPicksTheClosestClass) {
  ContextBuilder b;
  const ExprId n = b.constant(ValueType::number());
  const ValueType a = ValueType::table(b.table(table_of({"A", {{"x", field_of(n, ValueType::number())},
                                                                 {"y", field_of(n, ValueType::number())}}})));
  const ValueType bb = ValueType::table(b.table(table_of({"B", {{"x", field_of(n, ValueType::string())}}})));
  const ValueType fits = ValueType::table(b.table(table_of({"Fits", {{"x", field_of(n, ValueType::number())}}})));
  const ValueType literal = ValueType::table(b.table(table_of({std::nullopt, {{"x", field_of(n)}}})));
  EXPECT_EQ(compare_table_shapes(b.ctx(), {}, literal, a), (std::vector<FieldMismatch>{missing("y")}));
  // The literal has one mismatch against either class: y is missing for A, x has the wrong type
  // for B. On this tie the first member of the union, A, is reported.
  EXPECT_EQ(compare_table_shapes(b.ctx(), {}, literal, ValueType::union_of({a, bb})),
            (std::vector<FieldMismatch>{missing("y")}));
  // One member that fits without mismatches settles the union, so there is nothing to report, and
  // that is an empty optional instead of an empty list.
  EXPECT_EQ(compare_table_shapes(b.ctx(), {}, literal, ValueType::union_of({a, fits})), std::nullopt);
  // An intersection requires its members together, so their mismatches are joined in member order:
  // first A's missing y, then B's wrong x.
  EXPECT_EQ(compare_table_shapes(b.ctx(), {}, literal, ValueType::intersection({a, bb})),
            (std::vector<FieldMismatch>{missing("y"), wrong("x", ValueType::string(), ValueType::number())}));
  // The comparison is meant for an anonymous table on the left. A named class there, or a type
  // that is no table, yields no result at all.
  EXPECT_EQ(compare_table_shapes(b.ctx(), {}, a, literal), std::nullopt);
  EXPECT_EQ(compare_table_shapes(b.ctx(), {}, ValueType::number(), a), std::nullopt);
}

TEST(NumberLiterals, LuaNumberTexts) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Hexadecimal texts are limited to the signed 64-bit range: 0x7fffffffffffffff is accepted and
  // the next value is not. The expected double cannot hold that maximum exactly and rounds to 2 to
  // the power of 63, as the parsed value must too.
  const std::vector<Case> cases = {
      {"10", 10.0},          {"-0x1F", -31.0},     {"0x", std::nullopt}, {"1e3", 1000.0},
      {"abc", std::nullopt}, {"0X10", 16.0},       {"0x-1", -1.0},       {"-", std::nullopt},
      {".5", 0.5},           {"5.", 5.0},          {"+2", 2.0},          {"--2", 2.0},
      {"0x7fffffffffffffff", 9223372036854775807.0},
      {"0x8000000000000000", std::nullopt},        {"0x1p4", std::nullopt},
      {"1 ", std::nullopt},  {"", std::nullopt},   {"0x+-1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_lua_number_literal(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(*parse_lua_number_literal("inf")));
  // NaN compares unequal even to itself, so it could not be a row in the table above and needs its
  // own check.
  EXPECT_TRUE(std::isnan(*parse_lua_number_literal("nan")));
}

}  // namespace
}  // namespace orvane::engine::analysis
