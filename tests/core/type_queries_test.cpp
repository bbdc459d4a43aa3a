// Type predicates, transforms, shape lookups and the secret-value operations.
#include <gtest/gtest.h>

#include "core/lookups.hpp"
#include "type_builders.hpp"

namespace orvane::core {
namespace {
using namespace test;

TEST(TypeQueries, Predicates) {
  EXPECT_TRUE(U({Num(), Nil()}).includes_nil());
  EXPECT_FALSE(Sec(Nil()).includes_nil());
  EXPECT_FALSE(U({Num(), Sec(Nil())}).includes_nil());

  EXPECT_TRUE(U({Num(), Sec(Str())}).contains_secret());
  EXPECT_FALSE(Alias("A", Sec(Str())).contains_secret());
  EXPECT_TRUE(I({Num(), U({Any()})}).contains_any());

  EXPECT_FALSE(Sec(Num()).is_numeric());
  EXPECT_FALSE(U({}).is_numeric());
  EXPECT_TRUE(U({Num(), NumLit("2")}).is_numeric());
  EXPECT_TRUE(Sec(Num()).is_string_or_number_like());
  EXPECT_TRUE(U({}).is_string_or_number_like());
  EXPECT_TRUE(U({Alias("A", KeyOf("K")), Any()}).is_string_or_number_like());
  EXPECT_FALSE(U({Str(), Nil()}).is_string_or_number_like());

  EXPECT_TRUE(U({Str(), Nil()}).members_are_scalar());
  EXPECT_FALSE(U({Nil(), Bool()}).members_are_scalar());
  EXPECT_FALSE(U({Str(), Tbl()}).members_are_scalar());
  EXPECT_FALSE(U({}).members_are_scalar());
  EXPECT_TRUE(Sec(U({Num(), False()})).members_are_scalar());

  for (const auto& t : {Any(), Bool(), U({Num(), Str()})}) {
    EXPECT_FALSE(t.is_always_falsy()) << D(t);
    EXPECT_FALSE(t.is_always_truthy()) << D(t);
  }
  EXPECT_TRUE(Alias("F", False()).is_always_falsy());
  EXPECT_TRUE(Sec(Nil()).is_always_falsy());
  EXPECT_TRUE(CI(Lit("a")).is_always_truthy());
  EXPECT_TRUE(True().is_always_truthy());

  EXPECT_TRUE(Sec(U({Num(), I({TV("T")})})).contains_type_variable());
  FunctionShape f;
  f.returns.push_back(TV("T"));
  EXPECT_FALSE(ValueType::function_sig(f).contains_type_variable());
  EXPECT_TRUE(U({TV("T")}).mentions_type_variable("T"));
  EXPECT_FALSE(U({TV("T")}).mentions_type_variable("t"));

  std::vector<std::optional<ValueType>> list{std::nullopt, Any(), Nil(), Num(), Lit("a")};
  EXPECT_EQ(scalar_kind_flags(list), (ScalarKindFlags{true, true, false}));
  list.push_back(NumLit("1"));
  EXPECT_EQ(scalar_kind_flags(list), (ScalarKindFlags{true, true, true}));
}

TEST(TypeQueries, TruthyAndFalsy) {
  struct Case { ValueType t; ValueType truthy; ValueType falsy; };
  std::vector<Case> cases;
  cases.push_back({Nil(), U({}), Nil()});
  cases.push_back({U({Str(), Nil()}), Str(), Nil()});
  cases.push_back({Bool(), True(), False()});
  cases.push_back({True(), True(), True()});  // falsy view of a true literal: nothing, so the type itself
  cases.push_back({Str(), Str(), Str()});
  cases.push_back({Any(), Any(), Any()});
  cases.push_back({Sec(U({Nil(), Str()})), Sec(U({Nil(), Str()})), Sec(U({Nil(), Str()}))});
  cases.push_back({Sec(Bool()), Sec(True()), Sec(False())});
  cases.push_back({U({Str(), Nil(), Bool()}), U({Str(), True()}), U({Nil(), False()})});
  for (const auto& c : cases) {
    EXPECT_EQ(D(c.t.truthy_part()), D(c.truthy)) << D(c.t);
    EXPECT_EQ(D(c.t.falsy_part()), D(c.falsy)) << D(c.t);
  }
}

TEST(TypeQueries, Transforms) {
  EXPECT_EQ(D(U({Lit("a"), Lit("b"), NumLit("1")}).widen_literals()), D(U({Str(), Num()})));
  EXPECT_EQ(D(Sec(Lit("a")).widen_literals()), D(Sec(Lit("a"))));
  EXPECT_EQ(D(U({True(), CI(Lit("x"))}).widen_literals()), D(U({Str(), Bool()})));  // Boolean re-appended

  EXPECT_EQ(D(Sec(NumLit("1")).widen_number_literals()), D(Sec(Num())));
  EXPECT_EQ(D(U({NumLit("1"), Num(), Lit("x")}).widen_number_literals()), D(U({Num(), Lit("x")})));
  EXPECT_EQ(D(U({Sec(NumLit("1")), Str()}).widen_number_literals()), D(U({Sec(NumLit("1")), Str()})));

  EXPECT_EQ(D(U({Nil(), Str()}).make_secret()), D(U({Nil(), Sec(Str())})));
  EXPECT_EQ(D(Tbl().make_secret()), D(Tbl()));
  EXPECT_EQ(D(Sec(Num()).make_secret()), D(Sec(Num())));
  EXPECT_EQ(D(CI(Lit("a")).make_secret()), D(Sec(CI(Lit("a")))));

  EXPECT_EQ(D(Nil().without_nil()), D(U({})));
  EXPECT_EQ(D(U({Nil(), Num()}).without_nil()), D(Num()));
  EXPECT_EQ(D(Sec(Nil()).without_nil()), D(Sec(Nil())));

  EXPECT_EQ(D(Sec(Sec(U({Sec(Str()), Nil()}))).without_secret()), D(U({Str(), Nil()})));
  EXPECT_EQ(D(Sec(U({Str(), Alias("A", Sec(Num()))})).without_secret()), D(U({Str(), Alias("A", Sec(Num()))})));

  EXPECT_EQ(D(Sec(Alias("A", CI(Lit("x")))).into_unwrapped()), D(Lit("x")));

  EXPECT_EQ(D(U({Num(), Lit("a"), Lit("b")}).make_case_insensitive()), D(U({CI(U({Lit("a"), Lit("b")})), Num()})));
  EXPECT_EQ(D(Str().make_case_insensitive()), D(Str()));
  EXPECT_EQ(D(U({CI(Lit("a")), Lit("b")}).make_case_insensitive()), D(CI(U({Lit("a"), Lit("b")}))));
  EXPECT_EQ(D(CI(Lit("a")).make_case_insensitive()), D(CI(Lit("a"))));

  std::vector<ValueType> listed{NumLit("4"), Sec(Lit("x")), Alias("A", True())};
  EXPECT_EQ(D(U({Num(), Str(), Bool(), Nil(), Tbl()}).mark_listed_secret(listed)),
            D(U({Sec(Num()), Sec(Str()), Sec(Bool()), Nil(), Tbl()})));
  EXPECT_EQ(D(Lit("x").mark_listed_secret(listed)), D(Sec(Lit("x"))));
  EXPECT_EQ(D(Lit("y").mark_listed_secret(listed)), D(Lit("y")));
}

TEST(TypeQueries, FunctionPredicates) {
  struct Case { ValueType t; bool function_like; bool any_or_bare; };
  const ValueType sig = ValueType::function_sig(FunctionShape{});
  const std::vector<Case> cases = {
      {Fn(), true, true},
      {Fn(3), true, false},
      {sig, true, false},
      {Any(), false, true},
      {U({Num(), Fn(3)}), true, false},
      {U({Num(), Fn()}), true, true},
      {I({Tbl(1), sig}), true, false},
      {I({Tbl(1), Any()}), false, true},
      {U({Str(), U({Fn()})}), true, true},  // nested members are searched
      {Alias("F", Fn()), false, false},      // wrappers are not opened
      {Sec(Fn()), false, false},
      {U({}), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.t.is_function_like(), c.function_like) << D(c.t);
    EXPECT_EQ(c.t.contains_any_or_bare_function(), c.any_or_bare) << D(c.t);
  }
}

TEST(TypeQueries, RewrapSecretMembers) {
  struct Case { ValueType y; std::vector<ValueType> payloads; ValueType rewrapped; };
  const std::vector<Case> cases = {
      {Num(), {NumLit("4")}, Sec(Num())},
      {Str(), {Lit("x")}, Sec(Str())},
      {Lit("x"), {Lit("x")}, Sec(Lit("x"))},
      {Lit("y"), {Lit("x")}, Lit("y")},
      {Bool(), {True()}, Sec(Bool())},
      {True(), {False()}, True()},
      {U({Num(), Nil(), Str()}), {Num()}, U({Sec(Num()), Nil(), Str()})},
      {Num(), {}, Num()},
      {Tbl(), {Tbl()}, Tbl()},  // only scalars take the wrapper
  };
  for (const auto& c : cases) {
    EXPECT_EQ(D(ValueType(c.y).rewrap_secret_members(c.payloads)), D(c.rewrapped)) << D(c.y);
  }
  // A payload's own wrappers are not opened, unlike the listed types of mark_listed_secret.
  for (const ValueType& payload : {Sec(CI(Str())), CI(Str())}) {
    const std::vector<ValueType> payloads{payload};
    EXPECT_EQ(D(Str().rewrap_secret_members(payloads)), D(Str())) << D(payload);
    EXPECT_EQ(D(Str().mark_listed_secret(payloads)), D(Sec(Str()))) << D(payload);
  }
}

TEST(TypeQueries, ShapeLookups) {
  TableShape a = TableShape::create({{"b", Num()}, {"a", Str()}, {"a", Bool()}},
                                    {{"b", ExternalLocation{"b.lua", 1, 2, 0, 0, {}}}, {"a", ExternalLocation{"a.lua", 3, 4, 0, 0, {}}}});
  EXPECT_EQ(a.fields[0].name, "a");
  EXPECT_EQ(D(a.fields[0].type), "String(None)");  // stable: equal names keep their order
  EXPECT_EQ(a.field_defs[0].location.path, "a.lua");
  TableShape idx = TableShape::with_value_type({{"n", Num()}}, Str(), Bool());
  ValueType both = U({Alias("A", ValueType::table_shape(a)), I({ValueType::table_shape(idx)})});

  const ExternalLocation* loc = both.find_shape_field_def("b");
  ASSERT_NE(loc, nullptr);
  EXPECT_EQ(loc->path, "b.lua");
  EXPECT_EQ(both.find_shape_field_def("n"), nullptr);

  std::vector<const TableShape*> shapes;
  both.collect_indexed_shapes(shapes);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->fields[0].name, "n");

  std::vector<std::string> names;
  both.collect_shape_field_names(names);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "a", "b", "n"}));

  std::vector<ValueType> types;
  both.collect_field_types("zzz", types);  // only the shape keyed by String answers
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(D(types[0]), "Boolean(None)");
  types.clear();
  both.collect_field_types("a", types);
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(D(types[0]), "String(None)");
  types.clear();
  ValueType::table_shape(TableShape::with_value_type({}, Num(), Bool())).collect_field_types("x", types);
  EXPECT_TRUE(types.empty());
  Sec(ValueType::table_shape(idx)).collect_field_types("x", types);
  EXPECT_TRUE(types.empty());
}

TEST(TypeQueries, SecretOperations) {
  EXPECT_EQ(U({Nil(), Lit("a")}).lua_type_bits(), 9);
  EXPECT_EQ(Sec(Num()).lua_type_bits(), 4);
  EXPECT_EQ(U({}).lua_type_bits(), 0);
  EXPECT_EQ(Tbl().lua_type_bits(), 16);
  EXPECT_EQ(Tbl(3).lua_type_bits(), 255);
  EXPECT_EQ(U({ValueType::thread(), Fn(1), Shape({})}).lua_type_bits(), 64 | 32 | 16);
  EXPECT_EQ(I({Num()}).lua_type_bits(), 255);

  EXPECT_TRUE(Sec(Bool()).is_secret_boolean());
  EXPECT_TRUE(Sec(Alias("B", Sec(True()))).is_secret_boolean());
  EXPECT_TRUE(U({Nil(), Sec(False())}).is_secret_boolean());
  EXPECT_FALSE(Bool().is_secret_boolean());
  EXPECT_FALSE(Sec(Num()).is_secret_boolean());

  auto inner = U({Sec(Num()), Str(), U({Sec(Lit("a"))})}).secret_inner_types();
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(D(inner[1]), "String(Some(\"a\"))");
  EXPECT_TRUE(Num().secret_inner_types().empty());
}

TEST(Lookups, OffsetAtLineCol) {
  struct Case { std::string_view text; std::uint32_t line, col, want; };
  const Case cases[] = {
      {"a\nbc", 1, 5, 4}, {"a\nbc", 7, 0, 4}, {"a\nbc", 0, 0, 0}, {"a\nbc", 0, 9, 1},
      {"a\r\nb", 0, 9, 2}, {"", 0, 3, 0}, {"x\n", 1, 0, 2}, {"x\n", 2, 0, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(offset_at_line_col(c.text, c.line, c.col), c.want) << c.line << ":" << c.col;
  }
}

TEST(Lookups, TableIndexOfName) {
  std::vector<TableShapeField> entries{{"self", Tbl(9)}, {"a", Num()}, {"a", Tbl(2)}, {"b", Tbl(3)}};
  auto name = [](const TableShapeField& e) -> const std::string& { return e.name; };
  auto type = [](const TableShapeField& e) -> const ValueType& { return e.type; };
  EXPECT_EQ(table_index_of_name(TableIndex(1), entries, "self", name, type), TableIndex(1));
  EXPECT_EQ(table_index_of_name(std::nullopt, entries, "self", name, type), std::nullopt);
  EXPECT_EQ(table_index_of_name(std::nullopt, entries, "a", name, type), std::nullopt);
  EXPECT_EQ(table_index_of_name(std::nullopt, entries, "b", name, type), TableIndex(3));
  EXPECT_EQ(table_index_of_name(std::nullopt, entries, "c", name, type), std::nullopt);
}

}  // namespace
}  // namespace orvane::core
