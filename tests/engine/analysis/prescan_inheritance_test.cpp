// Class merging, call signatures, store imports, index types and inheritance of the annotation prescan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/annotation_prescan.hpp"
#include "engine/analysis/lowering_fixture.hpp"

namespace orvane::engine::analysis {
namespace {

// Runs the annotation prescan over short Lua sources and checks the class tables it leaves in the
// context. A test builds a PrescannedParents, whose constructor does the parsing and the prescan,
// and then reads a class by name or a table by its number. The early tests stay within one file:
// declarations that share a name, call signatures, index types and inheritance chains. The last
// one fills a store with a class of the file's own class name and checks what crosses over under
// different fields and paths; located_at supplies the definition sites it needs.
core::ExternalLocation located_at(std::string path) {
  core::ExternalLocation location;
  location.path = std::move(path);
  return location;
}


using annotations::parse_annotation_type;
using core::ValueType;
using testing::class_named;
using testing::field_names;
using testing::ParsedFile;
using testing::TestStoreBuilder;

// A parsed file whose prescan has finished by the time the constructor returns, so tests can read
// results at once. Left out, the store is a freshly built one with nothing added and the path is
// unset.
struct PrescannedParents : ParsedFile {
  explicit PrescannedParents(std::string_view text, StoreRef store = TestStoreBuilder().build(),
                      std::optional<std::string> path = std::nullopt)
      : ParsedFile(text, std::move(store)) {
    // The path has to be in place before the prescan, which uses it to tell whether a store value
    // is defined in this same file. Set afterwards, it would have no effect on the fields taken.
    ctx.current_path = std::move(path);
    prescan_annotations(ctx);
  }
  const TableInfo& cls(std::string_view name) const { return class_named(ctx, name); }
  // Needed when two declarations share a name, since a lookup by name gives one table. Tables in
  // these sources are numbered from 0 in source order.
  const TableInfo& nth(std::uint64_t id) const { return ctx.table(TableIndex(id)); }
};

// Two declarations of one class keep a table each and trade their typed fields. Own fields come
// first in a table, in written order, and the taken ones follow.
TEST(PrescanInheritance, SameNameDeclarationsShareTypedFields) {
  PrescannedParents f(
      "---@class Pair<T>\n"
      "---@field x number\n"
      "---@field g T\n"
      "---@field b number\n"
      "---@field a number\n"
      "local a = {}\n"
      "\n"
      "---@class Pair\n"
      "---@field y string\n"
      "---@field untyped Nope<Q>\n"
      "local b = { z = call() }\n");
  // Stops the test here if a table is missing, because the lookups below use numbers 0 and 1.
  ASSERT_EQ(f.ctx.tables.size(), 2u);
  // The second takes x, a and b in name order, not g (typed by the first's generic); the first takes y.
  EXPECT_EQ(field_names(f.nth(1)), (std::vector<std::string>{"y", "z", "a", "b", "x"}));
  // `z`, known from code alone, does not cross over. `untyped` is absent even from the declaration
  // that wrote it, as its type names the unknown `Nope`.
  EXPECT_EQ(field_names(f.nth(0)), (std::vector<std::string>{"x", "g", "b", "a", "y"}));
}

// The second `Split` writes nothing but its name and still ends up with the field, the constructor
// name and the parent of the first.
TEST(PrescanInheritance, DeclarationWithoutFieldsTakesAnothers) {
  PrescannedParents f(
      "---@class Base\n"
      "local base = {}\n"
      "\n"
      "---@class Split : Base\n"
      "---@constructor New\n"
      "---@field a number\n"
      "---@field b Nope\n"
      "local one = {}\n"
      "\n"
      "---@class Split\n"
      "local two = {}\n");
  // Base's table is 0, `one` is 1 and `two` is 2, so this is the bare declaration.
  const TableInfo& second = f.nth(2);
  // Taken fields set the flag as well, though this declaration has no field line.
  EXPECT_TRUE(second.has_declared_fields);
  // `b` is left out because its type `Nope` does not resolve.
  EXPECT_EQ(field_names(second), std::vector<std::string>{"a"});
  EXPECT_EQ(std::vector<std::string>(second.declared_name_set.begin(), second.declared_name_set.end()),
            std::vector<std::string>{"New"});
  EXPECT_EQ(second.parents, std::vector<TableIndex>{TableIndex(0)});
}

TEST(PrescanInheritance, CallSignatures) {
  PrescannedParents f(
      "---@class Factory<T: Frame>\n"
      "---@generic R\n"
      "---@overload fun(kind: T, ...: any): R, returns<T>\n"
      "---@overload fun(): nil\n"
      "local Factory = {}\n"
      "\n"
      "---@class Plain\n"
      "local Plain = {}\n");
  const TableInfo& factory = f.cls("Factory");
  ASSERT_TRUE(factory.call_signature.has_value());
  // Reading the signature is sound only after the assertion above has shown that it holds a value.
  const Function& call = f.ctx.function(*factory.call_signature);
  // The overload's own generic R comes first and the class generic T is appended. T carries no
  // constraint here, although the class writes `T: Frame`.
  EXPECT_EQ(call.generics, (std::vector<GenericParam>{{"R", std::nullopt}, {"T", std::nullopt}}));
  EXPECT_EQ(call.generic_constraints_raw,
            (std::vector<GenericConstraintText>{{"R", std::nullopt}, {"T", std::nullopt}}));
  EXPECT_EQ(f.ctx.last_version(call.args[0]).resolved, ValueType::type_variable("T"));
  EXPECT_EQ(call.return_annotations[0], ValueType::type_variable("R"));
  // The return list is `R, returns<T>`: position 0 is an ordinary annotation and position 1 a
  // projection, so the projections hold one entry under the zero-based key 1.
  ASSERT_EQ(call.return_projections.size(), 1u);
  EXPECT_TRUE(call.return_projections.contains(1));
  EXPECT_EQ(f.ctx.functions.size(), 1u);  // only the first overload is lowered
  EXPECT_FALSE(f.cls("Plain").call_signature.has_value());
}

TEST(PrescanInheritance, IndexTypesFromParents) {
  PrescannedParents f(
      "---@class Bag<T> : table<string, T>\n"
      "local Bag = {}\n"
      "\n"
      "---@class Map<K, V> : table<K, V>\n"
      "local Map = {}\n"
      "\n"
      "---@class Names : Map<string, number>\n"
      "local Names = {}\n"
      "\n"
      "---@class Half : table<string, Nope>\n"
      "local Half = {}\n");
  EXPECT_EQ(f.cls("Bag").key_type, ValueType::string());
  EXPECT_EQ(f.cls("Bag").value_type, ValueType::type_variable("T"));
  // Map passes its own parameters on to `table<K, V>`. Names binds K to string and V to number, so
  // the pair reaches it through two levels.
  EXPECT_EQ(f.cls("Names").key_type, ValueType::string());
  EXPECT_EQ(f.cls("Names").value_type, ValueType::number());
  // The pair is taken whole or not at all: string alone would resolve, but the unknown value type
  // leaves the key unset too.
  EXPECT_EQ(f.cls("Half").key_type, std::nullopt);
  EXPECT_EQ(f.cls("Half").value_type, std::nullopt);
}

// Each parent stands below its child in the source, so Grandchild can have Root's members only if
// the result does not depend on declaration order.
TEST(PrescanInheritance, ChainDeclaredChildFirst) {
  PrescannedParents f(
      "---@class Grandchild : Child\n"
      "local g = {}\n"
      "\n"
      "---@class Child : Root\n"
      "---@field child number\n"
      "local c = {}\n"
      "\n"
      "---@class Root : table<string, number>\n"
      "---@field root string\n"
      "---@accessor hidden private\n"
      "---@constructor Create\n"
      "---@correlated p, q\n"
      "local r = {}\n");
  const TableInfo& grandchild = f.cls("Grandchild");
  // The nearer ancestor's field comes first: `child` from Child, then `root` from Root.
  EXPECT_EQ(field_names(grandchild), (std::vector<std::string>{"child", "root"}));
  EXPECT_EQ(*grandchild.field_visibility.find("hidden"), VISIBILITY_PRIVATE);
  EXPECT_TRUE(grandchild.declared_name_set.contains("Create"));
  EXPECT_EQ(grandchild.paths, (std::vector<std::vector<std::string>>{{"p", "q"}}));
  EXPECT_EQ(grandchild.key_type, ValueType::string());
  EXPECT_EQ(grandchild.value_type, ValueType::number());
  // Members are gathered from the whole chain, but the parent list keeps to the direct parent;
  // Root is not added to it.
  EXPECT_EQ(grandchild.parents, std::vector<TableIndex>{*f.ctx.classes.get("Child")});
}

TEST(PrescanInheritance, StoreClassOfTheSameName) {
  TestStoreBuilder store;
  // Two expressions with the same table value but separate ids, so that each can be given its own
  // definition site below.
  const ExprId table_value = store.expr(Expr::Constant{ValueType::table()});
  const ExprId other_value = store.expr(Expr::Constant{ValueType::table()});
  const ExprId number_value = store.expr(Expr::Constant{ValueType::number()});
  const TableIndex store_parent = store.class_table("StoreParent");
  TableInfo shared;
  shared.parents = {store_parent};
  auto field = [](ExprId value, std::optional<ValueType> ty, bool weak = false) {
    FieldInfo f;
    f.value_expr = value;
    f.ty = std::move(ty);
    f.weak = weak;
    return f;
  };
  shared.fields.insert_or_assign("typed", field(number_value, ValueType::number()));
  shared.fields.insert_or_assign("weak", field(number_value, ValueType::number(), true));
  // `elsewhere` and `here` have no type and differ just in where their table is defined, which
  // decides whether they are taken.
  shared.fields.insert_or_assign("elsewhere", field(table_value, std::nullopt));
  shared.fields.insert_or_assign("here", field(other_value, std::nullopt));
  shared.fields.insert_or_assign("declared", field(number_value, ValueType::boolean()));
  shared.fields.insert_or_assign("vague", field(number_value, ValueType::any()));
  store.class_table("Unit", shared);
  store.fields().expr_definition_sites[table_value] = {located_at("other/file.lua")};
  // Another spelling of the path the file is analysed under, `addon/main.lua`. The two must
  // compare as equal, or `here` would be imported.
  store.fields().expr_definition_sites[other_value] = {located_at("./addon//main.lua")};
  store.fields().declared_class_fields.write()["Unit"] = {"declared", "vague"};
  const char* text =
      "---@class Unit\n"
      "local Unit = { declared = make(), vague = make() }\n";

  PrescannedParents f(text, store.build(), "addon/main.lua");
  const TableInfo& unit = f.cls("Unit");
  // Fields from code count as declared fields: the store's weak field stays out.
  EXPECT_EQ(field_names(unit), (std::vector<std::string>{"declared", "vague", "typed", "elsewhere"}));
  // A field found only in code gives way to the store's typed declaration of it.
  EXPECT_EQ(unit.fields.find("declared")->ty, ValueType::boolean());
  EXPECT_FALSE(f.ctx.inferable_class_fields.contains({*f.ctx.classes.get("Unit"), "declared"}));
  EXPECT_EQ(unit.fields.find("vague")->ty, ValueType::any());
  // Declared as `any`, the field takes that type yet stays open to inference, whereas the boolean
  // above closes it.
  EXPECT_TRUE(f.ctx.inferable_class_fields.contains({*f.ctx.classes.get("Unit"), "vague"}));
  EXPECT_EQ(unit.parents, std::vector<TableIndex>{store_parent});

  // A table value counts only when it is defined outside this file.
  const char* bare = "---@class Unit\nlocal Unit = {}\n";
  // With no fields in the file, the weak field comes in as well. `here` is still missing, since
  // its table is defined in this file.
  EXPECT_EQ(field_names(PrescannedParents(bare, store.build(), "addon/main.lua").cls("Unit")),
            (std::vector<std::string>{"typed", "weak", "elsewhere", "declared", "vague"}));
  // Without the file's path none does.
  EXPECT_EQ(field_names(PrescannedParents(bare, store.build()).cls("Unit")),
            (std::vector<std::string>{"typed", "weak", "declared", "vague"}));

  // Replaced by the file's fields: nothing is imported.
  store.fields().classes_replaced_by_file_fields.insert("Unit");
  // The store is built again after the insert, so this prescan sees `Unit` in the set. Even the
  // typed fields and the parent then stay out.
  PrescannedParents replaced("---@class Unit\n---@field own number\nlocal Unit = {}\n", store.build(), "addon/main.lua");
  EXPECT_EQ(field_names(replaced.cls("Unit")), std::vector<std::string>{"own"});
  EXPECT_TRUE(replaced.cls("Unit").parents.empty());
}

}  // namespace
}  // namespace orvane::engine::analysis
