// Declared class fields of the annotation prescan: types, index signatures, values, marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/annotation_prescan.hpp"
#include "engine/analysis/lowering_fixture.hpp"

namespace orvane::engine::analysis {
namespace {

using annotations::parse_annotation_type;
using core::ValueType;
using testing::class_named;
using testing::field_names;
using testing::ParsedFile;

// The base class has parsed the text by the time the constructor body runs, so the prescan finds a
// ready `ctx` and every test starts from its finished result.
struct PrescannedFields : ParsedFile {
  explicit PrescannedFields(std::string_view text) : ParsedFile(text) { prescan_annotations(ctx); }
  const TableInfo& cls(std::string_view name) const { return class_named(ctx, name); }
  const FieldInfo& field(std::string_view cls_name, std::string_view name) const {
    // Returned when the field is missing, so the test records a failure and goes on instead of
    // dereferencing null. It is static because the caller receives a reference.
    static const FieldInfo none;
    const FieldInfo* f = cls(cls_name).fields.find(name);
    EXPECT_NE(f, nullptr) << name;
    return f ? *f : none;
  }
  bool inferable(std::string_view cls_name, std::string name) const {
    // The set is keyed by class index and field name. The class must exist, since the lookup
    // result is dereferenced unchecked.
    return ctx.inferable_class_fields.contains({*ctx.classes.get(cls_name), std::move(name)});
  }
  // Finds the first occurrence only, so the needle must not appear earlier in the text.
  TextSize offset(std::string_view needle) const { return static_cast<TextSize>(ctx.tree->source().find(needle)); }
};

// A bracketed key sets the table's key and value types and adds no field. `[K]` counts as such a
// key only in `Box<K>`, where K is a generic of the class.
TEST(PrescanFields, IndexSignatures) {
  PrescannedFields f(
      "---@class Dict\n"
      "---@field [string] number\n"
      "local Dict = {}\n"
      "\n"
      "---@class Box<K>\n"
      "---@field [K] boolean\n"
      "local Box = {}\n"
      "\n"
      "---@class Plain\n"
      "---@field [K] boolean\n"
      "---@field [number] Nope\n"
      "local Plain = {}\n");
  EXPECT_EQ(f.cls("Dict").key_type, ValueType::string());
  EXPECT_EQ(f.cls("Dict").value_type, ValueType::number());
  EXPECT_TRUE(f.cls("Dict").fields.empty());
  EXPECT_EQ(f.cls("Box").key_type, ValueType::type_variable("K"));
  EXPECT_EQ(f.cls("Box").value_type, ValueType::boolean());
  // Without a generic of that name the bracketed name is an ordinary field.
  EXPECT_EQ(field_names(f.cls("Plain")), std::vector<std::string>{"[K]"});
  // `[number]` is a usable key, but its value type `Nope` is unknown, so the line is dropped whole
  // and leaves no key type behind.
  EXPECT_EQ(f.cls("Plain").key_type, std::nullopt);
  EXPECT_TRUE(f.cls("Plain").has_declared_fields);
}

TEST(PrescanFields, TypesSignaturesAndGenericDependence) {
  PrescannedFields f(
      "---@alias Callback fun(x: number): boolean\n"
      "---@alias Indirect Callback\n"
      "---@class Holder<T>\n"
      "---@field cb fun(x: number): string\n"
      "---@field named Callback\n"
      "---@field indirect Indirect\n"
      "---@field maybe string!\n"
      "---@field plain string The plain one.\n"
      "---@field item Wrapper<T>\n"
      "---@field gone Nope\n"
      "---@field twice number\n"
      "---@field twice string\n"
      "---@field shape { a: number }\n"
      "local Holder = {}\n");
  // `gone` is missing because `Nope` is unknown. `item` has an unknown type too but mentions T,
  // which keeps it. `twice` is declared on two lines and listed once.
  EXPECT_EQ(field_names(f.cls("Holder")),
            (std::vector<std::string>{"cb", "named", "indirect", "maybe", "plain", "item", "twice", "shape"}));
  // Expected texts go through the same parser and printer, so the test does not depend on how
  // signatures are spaced.
  EXPECT_EQ(f.field("Holder", "cb").signature_text, parse_annotation_type("fun(x: number): string").to_text());
  EXPECT_EQ(f.field("Holder", "named").signature_text, parse_annotation_type("fun(x: number): boolean").to_text());
  // Two aliases are followed here, Indirect to Callback to the function type, and the text is that
  // of the function, not of an alias.
  EXPECT_EQ(f.field("Holder", "indirect").signature_text, parse_annotation_type("fun(x: number): boolean").to_text());
  // The `!` form keeps its text and marks the field optional; the ordinary string further down
  // gets neither.
  EXPECT_EQ(f.field("Holder", "maybe").signature_text, parse_annotation_type("string!").to_text());
  EXPECT_TRUE(f.field("Holder", "maybe").optional);
  EXPECT_EQ(f.field("Holder", "plain").signature_text, std::nullopt);
  EXPECT_FALSE(f.field("Holder", "plain").optional);
  EXPECT_EQ(f.field("Holder", "plain").description, "The plain one.");
  EXPECT_EQ(f.field("Holder", "plain").annotation, parse_annotation_type("string"));
  // A declared field has no code behind it, so its value expression is a constant of the declared
  // type.
  EXPECT_EQ(f.ctx.expr(f.field("Holder", "plain").value_expr), Expr(Expr::Constant{ValueType::string()}));

  // Untyped, but depends on the class's generic: kept with a nil constant.
  const FieldInfo& item = f.field("Holder", "item");
  EXPECT_EQ(item.ty, std::nullopt);
  EXPECT_EQ(f.ctx.expr(item.value_expr), Expr(Expr::Constant{ValueType::nil()}));
  // The later line wins: number first, then string.
  EXPECT_EQ(f.field("Holder", "twice").ty, ValueType::string());
  const FieldInfo& shape = f.field("Holder", "shape");
  // An inline shape gets a table of its own, which the field's type points to. Both steps are
  // checked before the index is dereferenced.
  ASSERT_TRUE(shape.ty && shape.ty->table_index());
  EXPECT_TRUE(f.ctx.table(*shape.ty->table_index()).declared_shape);

  // Field lines record where they were written.
  const TextSize line = f.offset("---@field plain");
  // The recorded range begins at the dashes of the annotation line, not at the field's name.
  EXPECT_EQ(f.field("Holder", "plain").name_range->start, line);
  EXPECT_EQ(f.ctx.field_assignment_classes.at(line), *f.ctx.classes.get("Holder"));
  // A dropped field leaves no mark either.
  EXPECT_FALSE(f.ctx.field_assignment_classes.contains(f.offset("---@field gone")));
}

// Covers fields that come from the table constructor below a tag, alone or next to declared ones.
TEST(PrescanFields, CodeFieldsValuesAndInference) {
  PrescannedFields f(
      "---@enum Level\n"
      "local Level = { Low = 1, High = \"high\", Neg = -2 }\n"
      "\n"
      "---@class Thing\n"
      "---@field data any\n"
      "---@field list table\n"
      "local Thing = {\n"
      "  count = 0,\n"
      "  made = make(),\n"
      "  bag = {},\n"
      "  ---@type table\n"
      "  typed = load(),\n"
      "  fn = function() end,\n"
      "}\n");
  // Numbers are kept as text and strings without their quotes. For `Neg` the minus sign is part of
  // the value, although in the source it is an operator before 2.
  EXPECT_EQ(f.ctx.number_values.at(f.field("Level", "Low").value_expr), "1");
  EXPECT_EQ(f.ctx.string_values.at(f.field("Level", "High").value_expr), "high");
  EXPECT_EQ(f.ctx.number_values.at(f.field("Level", "Neg").value_expr), "-2");

  // Typed by a tag or a comment: never inferable. A code value without a usable type: inferable.
  EXPECT_FALSE(f.inferable("Thing", "data"));
  EXPECT_FALSE(f.inferable("Thing", "list"));
  EXPECT_FALSE(f.inferable("Thing", "typed"));
  // The literal 0 already gives a type, as does the function literal of `fn`, so nothing is left
  // to infer.
  EXPECT_FALSE(f.inferable("Thing", "count"));
  EXPECT_FALSE(f.inferable("Thing", "fn"));
  EXPECT_TRUE(f.inferable("Thing", "made"));
  // An empty table constructor counts as not yet typed, just like the call result of `made`.
  EXPECT_TRUE(f.inferable("Thing", "bag"));
  // Code fields do not mark their assignments; only the class's own field lines do.
  EXPECT_FALSE(f.ctx.field_assignment_classes.contains(f.offset("count")));
}

}  // namespace
}  // namespace orvane::engine::analysis
