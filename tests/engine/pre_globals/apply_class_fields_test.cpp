// Class field application.
#include "engine/pre_globals/shared/apply_class_fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pre_globals/shared/register_classes.hpp"
#include "platform/invariant.hpp"
#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals::shared {
namespace {

using annotations::ClassDeclaration;
using core::ValueType;
using model::PreResolvedGlobals;
using testing::declare_class;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;
using testing::type;

// Registration puts each class name into store.classes, which both the field step and class_of
// look up. Passing false for register_first leaves that step out, so a test can see what the field
// step does with a class the store does not know.
void apply_fields(PreResolvedGlobals& store, std::span<const ClassDeclaration> batch, bool register_first = true) {
  if (register_first) {
    TypeDeclarationView declare = TypeDeclarationView::of(store);
    register_classes(batch, {}, declare, true, true);
  }
  StoreBuildView view = StoreBuildView::of(store);
  apply_class_fields(batch, view, store.declared_class_fields.write(), store.field_locations, store.string_literals,
                     store.number_literals.write());
}

// Resolves the name to its table index and then reads that table from the store. The result is a
// reference, so the store has to outlive it.
const model::TableInfo& class_of(const PreResolvedGlobals& store, const std::string& name) {
  return store.tables.get(store.classes.at(name).position());
}

TEST(ApplyClassFields, FieldsTypesLocationsAndIndexTypes) {
  // The two bracketed names end up differently. "[string]" sets the key type to string and the
  // value type to number and leaves no field, while "[Frame]" stays a field under its bracketed
  // name.
  ClassDeclaration d = declare_class("Box", {}, {{"[string]", "number"}, {"size", "integer"}, {"[Frame]", "string"}});
  d.origin = "box.lua";
  d.member_ranges["size"] = syntax::TextRange{10, 14};
  d.member_ranges["[Frame]"] = syntax::TextRange{20, 27};
  // A member origin takes precedence over the origin of the declaration: "[Frame]" is located in
  // other.lua, while size, which has none, falls back to box.lua.
  d.member_origins["[Frame]"] = "other.lua";
  d.field_descriptions["size"] = "how big";
  ClassDeclaration generic = declare_class("Map", {}, {{"[K]", "V"}, {"item", "Missing<V>"}, {"plain", "Missing"}});
  // Naming K and V as generics makes "[K]" an index entry with type variables on both sides, so
  // the key becomes variable K and the value variable V.
  generic.generic_names = {"K", "V"};
  ClassDeclaration nowhere = declare_class("Nowhere", {}, {{"x", "number"}});
  // This class gets a range but no origin here, and the test expects no location entry for it at
  // all, not one with a blank path.
  nowhere.member_ranges["x"] = syntax::TextRange{1, 2};
  const std::vector<ClassDeclaration> batch = {d, generic, nowhere};
  StorePair pair = run_on_both(TestStoreBuilder(), [&](PreResolvedGlobals& store) { apply_fields(store, batch); });
  const PreResolvedGlobals& store = pair.sole;

  const model::TableInfo& box = class_of(store, "Box");
  EXPECT_EQ(box.key_type, ValueType::string());
  EXPECT_EQ(box.value_type, ValueType::number());
  EXPECT_FALSE(box.fields.contains("[string]"));
  ASSERT_TRUE(box.fields.contains("[Frame]"));
  const model::FieldInfo& size = *box.fields.find("size");
  // The resolved type widens integer to number; the annotation beside it still keeps the declared
  // spelling.
  EXPECT_EQ(size.ty, ValueType::number());
  EXPECT_EQ(size.annotation, type("integer"));
  EXPECT_EQ(size.description, "how big");
  // A field's value expression is an index into store.exprs, and for a typed field it holds a
  // constant of the resolved type.
  EXPECT_EQ(store.exprs.get(size.value_expr.position()), model::Expr(model::Expr::Constant{ValueType::number()}));
  const auto* locations = store.field_locations.get(store.classes.at("Box"));
  ASSERT_TRUE(locations);
  EXPECT_EQ(locations->at("size").path, "box.lua");
  EXPECT_EQ(locations->at("size").start, 10u);
  EXPECT_EQ(locations->at("[Frame]").path, "other.lua");
  EXPECT_FALSE(store.field_locations.get(store.classes.at("Nowhere")));
  // All three declared members are counted, including "[string]", although that one is not a field
  // of the table.
  EXPECT_EQ(store.declared_class_fields.at("Box").size(), 3u);

  const model::TableInfo& map = class_of(store, "Map");
  EXPECT_EQ(map.key_type, ValueType::type_variable("K"));
  EXPECT_EQ(map.value_type, ValueType::type_variable("V"));
  ASSERT_TRUE(map.fields.contains("item"));
  // A type name that does not resolve is treated in two ways. With type arguments, as in
  // Missing<V>, the field is kept without a type and its expression is the constant nil; the bare
  // Missing drops the field entirely.
  EXPECT_FALSE(map.fields.find("item")->ty);
  EXPECT_EQ(store.exprs.get(map.fields.find("item")->value_expr.position()),
            model::Expr(model::Expr::Constant{ValueType::nil()}));
  EXPECT_FALSE(map.fields.contains("plain"));
}

// The listing declaration may declare fields of its own: those stay its own, and the listed
// one still yields, whichever declaration comes first.
TEST(ApplyClassFields, ADeclarationThatOnlyListsAFieldYieldsToTheOneDeclaringIt) {
  ClassDeclaration declaring = declare_class("C", {}, {{"x", "number"}});
  declaring.member_ranges["x"] = syntax::TextRange{1, 2};
  declaring.origin = "a.lua";
  for (const bool declares_own : {false, true}) {
    SCOPED_TRACE(declares_own ? "listing declares y" : "listing declares nothing");
    ClassDeclaration listing = declares_own ? declare_class("C", {}, {{"y", "boolean"}}) : declare_class("C");
    // Here x is appended to the members directly and not passed to declare_class, which is how the
    // test makes it listed and not declared. Its type and range differ from the declaring side, so
    // a wrong winner shows up both as string instead of number and as b.lua instead of a.lua.
    listing.members.push_back({"x", type("string"), annotations::VISIBILITY_PUBLIC});
    listing.member_ranges["x"] = syntax::TextRange{5, 6};
    if (declares_own) listing.member_ranges["y"] = syntax::TextRange{7, 8};
    listing.origin = "b.lua";
    // Each batch holds the same two declarations, so a result that depended on the last or the
    // first one winning would fail in one of the orders.
    const std::vector<std::vector<ClassDeclaration>> orders = {{declaring, listing}, {listing, declaring}};
    for (const std::vector<ClassDeclaration>& batch : orders) {
      StorePair pair = run_on_both(TestStoreBuilder(), [&](PreResolvedGlobals& store) { apply_fields(store, batch); });
      const PreResolvedGlobals& store = pair.sole;
      EXPECT_EQ(class_of(store, "C").fields.find("x")->ty, ValueType::number());
      EXPECT_EQ(store.field_locations.get(store.classes.at("C"))->at("x").path, "a.lua");
      // Only the second round has y, so the lookups below would find nothing in the first.
      if (!declares_own) continue;
      EXPECT_EQ(class_of(store, "C").fields.find("y")->ty, ValueType::boolean());
      EXPECT_EQ(store.field_locations.get(store.classes.at("C"))->at("y").path, "b.lua");
    }
  }
}

TEST(ApplyClassFields, InferredFieldsNeverReplaceDeclaredOnes) {
  // The store already holds class Stub with y as a number before the batch runs, so the inferred y
  // of type string meets an existing declared field.
  TestStoreBuilder stub;
  model::TableInfo cls;
  model::FieldInfo y;
  y.ty = ValueType::number();
  cls.fields.insert_or_assign("y", y);
  stub.class_table("Stub", cls);
  ClassDeclaration inferred = declare_class("Stub", {}, {{"y", "string"}, {"z", "string"}});
  inferred.inferred_members = {"y", "z"};
  const std::vector<ClassDeclaration> batch = {inferred};
  StorePair pair = run_on_both(stub, [&](PreResolvedGlobals& store) { apply_fields(store, batch); });
  // These checks read the layer store of the pair because the copy count below is about tables
  // shared with a lower layer.
  EXPECT_EQ(class_of(pair.layer, "Stub").fields.find("y")->ty, ValueType::number());
  EXPECT_TRUE(class_of(pair.layer, "Stub").fields.find("z")->inferred);
  EXPECT_EQ(pair.layer.tables.copy_count(), 1u);  // for z only

  // With y as the only inferred member there is nothing to add, so the table must not even be
  // copied. A write access taken before checking for changes would raise the count from 0 to 1.
  ClassDeclaration again = declare_class("Stub", {}, {{"y", "string"}});
  again.inferred_members = {"y"};
  const std::vector<ClassDeclaration> only_y = {again};
  StorePair untouched = run_on_both(stub, [&](PreResolvedGlobals& store) { apply_fields(store, only_y); });
  EXPECT_EQ(untouched.layer.tables.copy_count(), 0u);
}

TEST(ApplyClassFields, EnumKindsAndLiteralValueTexts) {
  // One number member among strings is enough to make Colors a number enum; Names, with string
  // members alone, becomes a string enum.
  ClassDeclaration texts = declare_class("Colors", {}, {{"red", "string"}, {"blue", "string"}, {"hex", "number"}});
  texts.is_enum = true;
  // The values are source texts. Strings lose their quotes, single or double, so 'red' is stored
  // as red, whereas the number keeps its spelling 0x10 and is not turned into 16.
  texts.member_values = {{"red", "'red'"}, {"blue", "\"blue\""}, {"hex", "0x10"}};
  ClassDeclaration strings = declare_class("Names", {}, {{"a", "string"}, {"b", "string"}});
  strings.is_enum = true;
  ClassDeclaration numbers = declare_class("Levels", {}, {{"a", "number"}, {"b", "number"}});
  numbers.is_enum = true;
  ClassDeclaration keys = declare_class("Keys", {}, {{"a", "number"}});
  keys.is_enum = true;
  // For a key enum the member names are the values, so Keys is a string enum even though its one
  // member is typed number.
  keys.enum_is_key = true;
  const std::vector<ClassDeclaration> batch = {texts, strings, numbers, keys};
  StorePair pair = run_on_both(TestStoreBuilder(), [&](PreResolvedGlobals& store) { apply_fields(store, batch); });
  const PreResolvedGlobals& store = pair.sole;
  EXPECT_EQ(class_of(store, "Colors").kind, model::TABLE_NUMBER_ENUM);
  EXPECT_EQ(class_of(store, "Names").kind, model::TABLE_STRING_ENUM);
  EXPECT_EQ(class_of(store, "Levels").kind, model::TABLE_NUMBER_ENUM);
  EXPECT_EQ(class_of(store, "Keys").kind, model::TABLE_STRING_ENUM);
  const model::TableInfo& colors = class_of(store, "Colors");
  EXPECT_EQ(store.string_literals.at(colors.fields.find("red")->value_expr), "red");
  EXPECT_EQ(store.string_literals.at(colors.fields.find("blue")->value_expr), "blue");
  EXPECT_EQ(store.number_literals.at(colors.fields.find("hex")->value_expr), "0x10");
}

TEST(ApplyClassFields, FunctionTypedFieldsAndCallSignatures) {
  ClassDeclaration d = declare_class("Callable");
  // No declaration in the batch declares run, so the listed member is not displaced and becomes a
  // field itself.
  d.members.push_back({"run", annotations::AnnotationType::simple("fun(a: number): string"), 0});
  annotations::TypeParseState state;
  d.overloads.push_back(*annotations::parse_fun_signature("fun(a: number): string", state));
  ClassDeclaration later = declare_class("Callable");
  // Both declarations of Callable carry an overload, but the class has a single call signature.
  // The later one takes it, so the return type checked below is boolean and not string.
  later.overloads.push_back(*annotations::parse_fun_signature("fun(): boolean", state));
  const std::vector<ClassDeclaration> batch = {d, later};
  StorePair pair = run_on_both(TestStoreBuilder(), [&](PreResolvedGlobals& store) { apply_fields(store, batch); });
  const PreResolvedGlobals& store = pair.sole;
  const model::TableInfo& t = class_of(store, "Callable");
  const std::optional<ValueType>& run = t.fields.find("run")->ty;
  // A function type is stored as an index into store.functions, so the test first makes sure there
  // is an index and then follows it to the parsed return type.
  ASSERT_TRUE(run && run->function_index());
  EXPECT_EQ(store.functions.get(run->function_index()->position()).return_annotations,
            std::vector<ValueType>{ValueType::string()});
  ASSERT_TRUE(t.call_signature);
  EXPECT_EQ(store.functions.get(t.call_signature->position()).return_annotations,
            std::vector<ValueType>{ValueType::boolean()});
}

TEST(ApplyClassFields, AnUnregisteredClassStops) {
  PreResolvedGlobals store = TestStoreBuilder().build_value();
  // Ghost has no members, so the failure comes from the class being absent and not from a field.
  const std::vector<ClassDeclaration> batch = {declare_class("Ghost")};
  EXPECT_THROW(apply_fields(store, batch, false), platform::InvariantError);
}

}  // namespace
}  // namespace orvane::engine::pre_globals::shared
