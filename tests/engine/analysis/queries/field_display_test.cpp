// The type and text shown for a field: value expressions of untyped fields, fields
// declared `any`, declared tables, fixed texts and the non-nil mark.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/field_display.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/union_shaping.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using core::ValueType;
using testing::ContextBuilder;


// The absent type makes an untyped field, and ExprId() as the value serves tests where the
// declared type alone decides.
FieldInfo field_with_exprs(std::optional<ValueType> type, ExprId value, std::vector<ExprId> others = {}) {
  FieldInfo field;
  field.ty = std::move(type);
  field.value_expr = value;
  field.other_exprs = std::move(others);
  return field;
}

// Each row checks both the type and the text of one field, because the two can part: the
// fixed-text row has type number but shows a signature, and the marked row has type string but
// shows `string!`.
TEST(FieldDisplay, TypeAndText) {
  ContextBuilder b;
  const ExprId nil = b.constant(Nil());
  const ExprId str = b.constant(Str());
  const ExprId num = b.constant(Num());
  const ExprId any = b.constant(Any());
  const ExprId unknown = b.expr(Expr::Unknown{});
  TableInfo point;
  point.name = "Point";
  const TableIndex point_table = b.table(point);
  // Two expression ids with one table type. The row that uses both expects `Point` once, so
  // repeats are judged by type and not by expression.
  const ExprId point_a = b.constant(ValueType::table(point_table));
  const ExprId point_b = b.constant(ValueType::table(point_table));

  struct FieldCase {
    std::string name;
    FieldInfo field;
    std::optional<ValueType> type;
    std::string shown;
  };
  // Carries a declared type, the mark and a fixed text together, so the row proves precedence: the
  // expected text has neither `number` nor a trailing `!`.
  FieldInfo fixed = field_with_exprs(Num(), num);
  fixed.signature_text = "fun(): integer";
  fixed.optional = true;
  FieldInfo marked = field_with_exprs(Str(), str);
  marked.optional = true;
  // The same flag over an inferred type adds no `!`: here the string comes from the value
  // expression, not from a declaration.
  FieldInfo marked_untyped = field_with_exprs(std::nullopt, str);
  marked_untyped.optional = true;
  // The rows follow how the type is chosen. Without a declared type the expressions are joined,
  // except that a nil main value steps aside once an assignment exists. Declared `any` yields to a
  // typed value and remains when none is found; declared number stands even over a string value.
  const std::vector<FieldCase> cases = {
      {"nil value left out for its assignment", field_with_exprs(std::nullopt, nil, {str}), Str(), "string"},
      {"nil value alone", field_with_exprs(std::nullopt, nil), Nil(), "nil"},
      {"values without types", field_with_exprs(std::nullopt, unknown, {unknown}), std::nullopt, "?"},
      {"value and assignment", field_with_exprs(std::nullopt, num, {str}), Join({Num(), Str()}), "number | string"},
      {"two assignments of one table type", field_with_exprs(std::nullopt, point_a, {point_b}),
       ValueType::table(point_table), "Point"},
      {"declared any, values any", field_with_exprs(Any(), any, {any}), Any(), "any"},
      {"declared any, value a number", field_with_exprs(Any(), num), Num(), "number"},
      {"declared any, no typed value", field_with_exprs(Any(), unknown), Any(), "any"},
      {"declared", field_with_exprs(Num(), str), Num(), "number"},
      {"fixed text wins over type and mark", fixed, Num(), "fun(): integer"},
      {"non-nil mark", marked, Str(), "string!"},
      {"non-nil mark without a type", marked_untyped, Str(), "string"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(D(field_display_type(b.ctx(), c.field)), D(c.type));
    EXPECT_EQ(field_type_text(b.ctx(), c.field, 0), c.shown);
  }
}

// Covers the step before types are joined: which expressions count. The result lists the main
// value first and then the assignments in their order, with a flag that is true when the main
// value was left out for them.
TEST(FieldDisplay, ValueExpressionsOfTheMainRule) {
  ContextBuilder b;
  const ExprId nil = b.constant(Nil());
  const ExprId str = b.constant(Str());
  const ExprId num = b.constant(Num());
  struct ExprsCase {
    std::string name;
    FieldInfo field;
    FieldValueExprs expected;
  };
  // A nil alone stays in the list, since nothing replaces it. With str and num assigned it goes
  // and the flag turns true, while a number as main value is kept beside the assignment.
  const std::vector<ExprsCase> cases = {
      {"nil value with assignments", field_with_exprs(std::nullopt, nil, {str, num}), {{str, num}, true}},
      {"nil value alone", field_with_exprs(std::nullopt, nil), {{nil}, false}},
      {"typed value with assignments", field_with_exprs(std::nullopt, num, {str}), {{num, str}, false}},
  };
  for (const ExprsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(field_value_exprs(b.ctx(), {}, c.field), c.expected);
  }
}

// A store field whose value is the placeholder `any` and which this file assigns shows
// the file's assignments only.
TEST(FieldDisplay, StorePlaceholderGivesWayToTheFilesAssignments) {
  testing::TestStoreBuilder store;
  const ExprId placeholder = store.expr(Expr::Constant{Any()});
  ContextBuilder b(store.build());
  const ExprId str = b.constant(Str());
  const FieldInfo field = field_with_exprs(std::nullopt, placeholder, {str});
  // The flag is true as for a nil main value: the placeholder was dropped and str alone remains,
  // so the type below is string and not a union with `any`.
  EXPECT_EQ(field_value_exprs(b.ctx(), {}, field), (FieldValueExprs{{str}, true}));
  EXPECT_EQ(D(field_display_type(b.ctx(), field)), D(Str()));
}

TEST(FieldDisplay, AnyFieldCandidates) {
  ContextBuilder b;
  const ExprId num = b.constant(Num());
  const ExprId str = b.constant(Str());
  const ExprId any = b.constant(Any());
  // The list starts filled, to show that the call adds to what the caller has collected. Number
  // can turn up again from num, so the result is compared through Join, where repeats collapse.
  std::vector<ValueType> candidates{Num()};
  VisitedSet visited;
  EXPECT_TRUE(field_value_candidates(b.ctx(), {}, field_with_exprs(Any(), num, {str, num}), candidates, visited, 0));
  EXPECT_EQ(D(Join(candidates)), D(Join({Num(), Str()})));
  std::vector<ValueType> only_any;
  // A new visited set keeps the first call's visits out of the second. The answer is then false
  // because `any` does not count as a typed value.
  VisitedSet fresh;
  EXPECT_FALSE(field_value_candidates(b.ctx(), {}, field_with_exprs(Any(), any), only_any, fresh, 0));
}

TEST(FieldDisplay, CoveredTablesLeaveTheList) {
  ContextBuilder b;
  FieldInfo x = field_with_exprs(Num(), ExprId());
  TableInfo small;
  small.fields.insert_or_assign("x", x);
  // A copy of small that gains y, so every field of small is found in large with the same type.
  // That makes small the covered one, and the list s, l shrinks to l.
  TableInfo large = small;
  large.fields.insert_or_assign("y", x);
  const TableIndex s = b.table(small);
  const TableIndex l = b.table(large);
  EXPECT_EQ(drop_covered_tables(b.ctx(), {ValueType::table(s), ValueType::table(l)}),
            (std::vector<ValueType>{ValueType::table(l)}));
  EXPECT_EQ(drop_covered_tables(b.ctx(), {ValueType::table(s)}), (std::vector<ValueType>{ValueType::table(s)}));
  // Types that are not tables pass through unchanged and in order.
  EXPECT_EQ(drop_covered_tables(b.ctx(), {Num(), Str()}), (std::vector<ValueType>{Num(), Str()}));
}

TEST(FieldDisplay, GenericClassArgumentsWrittenBack) {
  using annotations::AnnotationType;
  testing::TestStoreBuilder store;
  TableInfo list;
  // One parameter, yet a row below writes back two arguments: the annotation's list is shown as
  // written, without matching its length against this one.
  list.generic_params = {"T"};
  const TableIndex list_table = store.class_table("List", list);
  // Registered so that `Item` resolves as an argument. `Nope` is not registered, and an argument
  // that names nothing drops the whole list, leaving `List`.
  store.class_table("Item");
  ContextBuilder b(store.build());
  const AnnotationType of_string = AnnotationType::parameterized("List", {AnnotationType::simple("string")});
  const AnnotationType of_two =
      AnnotationType::parameterized("List", {AnnotationType::simple("Item"), AnnotationType::simple("number")});
  const AnnotationType of_unknown = AnnotationType::parameterized("List", {AnnotationType::simple("Nope")});
  struct GenericCase {
    std::string name;
    ValueType type;
    std::optional<AnnotationType> annotation;
    std::string shown;
  };
  // The type is just the table and holds no arguments, so `List<string>` can come only from the
  // annotation set beside it.
  const ValueType list_type = ValueType::table(list_table);
  const std::vector<GenericCase> cases = {
      {"arguments written back", list_type, of_string, "List<string>"},
      {"several arguments, a class among them", list_type, of_two, "List<Item, number>"},
      {"optional", Join({list_type, Nil()}), AnnotationType::optional_of(of_string), "List<string>?"},
      {"an argument that names nothing", list_type, of_unknown, "List"},
      {"no annotation", list_type, std::nullopt, "List"},
      {"annotation without arguments", list_type, AnnotationType::simple("List"), "List"},
  };
  for (const GenericCase& c : cases) {
    SCOPED_TRACE(c.name);
    FieldInfo field = field_with_exprs(c.type, ExprId());
    field.annotation = c.annotation;
    EXPECT_EQ(field_type_text(b.ctx(), field, 0), c.shown);
  }
}

TEST(FieldDisplay, AnnotationNamesResolve) {
  using annotations::AnnotationType;
  testing::TestStoreBuilder store;
  store.class_table("Known");
  store.alias("Mode", Str());
  ContextBuilder b(store.build());
  const AnnotationType known = AnnotationType::simple("Known");
  const AnnotationType unknown = AnnotationType::simple("Unknown");
  annotations::ty::Fun fun;
  fun.params.push_back(annotations::ParamInfo{"a", unknown, false, std::nullopt});
  fun.returns.push_back(known);
  annotations::ty::TableLiteral table_literal;
  table_literal.entries.push_back(annotations::TableEntry{"x", known});
  struct NamesCase {
    std::string name;
    AnnotationType annotation;
    bool resolves;
  };
  // Containers are answered by their parts: a union needs all its members, so the empty one holds
  // with nothing to fail, and a function fails here on its parameter although its return type is
  // known. The two `Nope` rows are true because the name of a parameterised type and the operand
  // of key-of are not looked up.
  const std::vector<NamesCase> cases = {
      {"built-in", AnnotationType::simple("number"), true},
      {"store class", known, true},
      {"store alias", AnnotationType::simple("Mode"), true},
      {"unknown", unknown, false},
      {"union with an unknown member", AnnotationType::union_of({known, unknown}), false},
      {"empty union", AnnotationType::union_of({}), true},
      {"array", AnnotationType::array(unknown), false},
      {"generic name not tested, arguments are", AnnotationType::parameterized("Nope", {known}), true},
      {"function parameter", AnnotationType(fun), false},
      {"table literal", AnnotationType(table_literal), true},
      {"key-of", AnnotationType(annotations::ty::KeyOf{"Nope"}), true},
  };
  for (const NamesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(annotation_names_resolve(b.ctx(), c.annotation), c.resolves);
  }
}

TEST(FieldDisplay, ParamIsOptional) {
  ContextBuilder b;
  const SymbolIndex a = b.local("a", b.root());
  const SymbolIndex opt = b.local("opt", b.root());
  const SymbolIndex beyond = b.local("beyond", b.root());
  const SymbolIndex plain = b.local("plain", b.root());
  Function f;
  f.args = {a, opt, beyond};
  // Shorter than the argument list: `beyond` is at index 2 while the flags end at index 1, and a
  // missing flag means not optional.
  f.param_optional = {false, true};
  b.function(f);
  EXPECT_FALSE(param_is_optional(b.ctx(), a));
  EXPECT_TRUE(param_is_optional(b.ctx(), opt));
  EXPECT_FALSE(param_is_optional(b.ctx(), beyond));
  EXPECT_FALSE(param_is_optional(b.ctx(), plain));
  EXPECT_FALSE(param_is_optional(b.ctx(), SymbolIndex::global(0)));
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
