// Table field helpers of the builds.
#include "engine/pre_globals/table_fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals {
namespace {

using core::ValueType;
using model::Expr;
using model::PreResolvedGlobals;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;
using testing::valued;

Expr constant(ValueType t) { return Expr::Constant{std::move(t)}; }

// Three generations, child to parent to grandparent, show both the order of the search and where
// it stops.
TEST(TableFields, FindFieldLooksOneLevelIntoParents) {
  TestStoreBuilder b;
  model::TableInfo grand;
  grand.fields.insert_or_assign("deep", model::FieldInfo{});
  const TableIndex g = b.table(grand);
  model::TableInfo parent;
  parent.fields.insert_or_assign("inherited", valued(b, constant(ValueType::number())));
  parent.fields.insert_or_assign("both", valued(b, constant(ValueType::number())));
  parent.parents = {g};
  const TableIndex p = b.table(parent);
  model::TableInfo child;
  // `both` exists on the child as a string and on the parent as a number. The differing types
  // reveal which one the lookup returned: the child's own field must win.
  child.fields.insert_or_assign("both", valued(b, constant(ValueType::string())));
  child.parents = {p};
  const TableIndex c = b.table(child);
  const PreResolvedGlobals store = b.build_value();
  EXPECT_TRUE(find_table_field(store.tables, c.position(), "inherited"));
  EXPECT_EQ(*constant_type(store.exprs, find_table_field(store.tables, c.position(), "both")->value_expr),
            ValueType::string());
  // `deep` sits two levels up, and the parents of a parent are not searched. A null result here is
  // the expected answer for a field that does exist further up the chain.
  EXPECT_FALSE(find_table_field(store.tables, c.position(), "deep"));
}

// Checks two questions the builds ask about a field: whether it holds a nested table that may be
// extended, and whether its value merely stands in for a better one.
TEST(TableFields, DeclaredNestedTablesAndPlaceholders) {
  TestStoreBuilder b;
  const TableIndex anonymous = b.table();
  const TableIndex cls = b.class_table("Cls");
  model::TableInfo holder;
  holder.fields.insert_or_assign("anon", valued(b, constant(ValueType::table(anonymous))));
  holder.fields.insert_or_assign("cls", valued(b, constant(ValueType::table(cls))));
  holder.fields.insert_or_assign("fn", valued(b, constant(ValueType::function())));
  // The second argument of `valued` sets the field's declared type. `any` and `typed_fn` have one
  // and `fn` does not, which is what separates their cases on the class below.
  holder.fields.insert_or_assign("any", valued(b, constant(ValueType::any()), ValueType::any()));
  holder.fields.insert_or_assign("typed_fn", valued(b, constant(ValueType::function()), ValueType::function()));
  holder.fields.insert_or_assign("called", valued(b, Expr::Call{}));
  const TableIndex h = b.table(holder);
  model::TableInfo klass;
  // The class gets a copy of the same fields, sharing the expression ids. Whatever differs between
  // the `h` and `k` rows below is therefore due to the table being a class, to the weak mark or to
  // the name pairs.
  klass.fields = b.table_at(h).fields;
  // A weak type may be replaced later, so `any` still counts as a placeholder on the class.
  klass.fields.find("any")->weak = true;
  const TableIndex k = b.class_table("K", klass);
  const PreResolvedGlobals store = b.build_value();
  DeclaredFieldSet declared = {{h, "anon"}, {h, "cls"}};
  EXPECT_EQ(declared_nested_table(declared, store.tables, store.exprs, h, "anon"), anonymous);
  // Being declared is not enough: `cls` is in the set, but its table belongs to a class and must
  // not be extended through this field.
  EXPECT_FALSE(declared_nested_table(declared, store.tables, store.exprs, h, "cls"));
  // With the pair gone, the same anonymous table is refused. Both conditions have to hold: a
  // declared pair and a table without a class.
  declared.erase({h, "anon"});
  EXPECT_FALSE(declared_nested_table(declared, store.tables, store.exprs, h, "anon"));

  NamePairSet pairs;
  // Names the one class field whose declared type may still give way to a real function.
  pairs.insert({"K", "typed_fn"});
  struct Case {
    TableIndex table;
    const char* name;
    bool placeholder;
  };
  // Function and any constants are placeholders. A call, a nested table and a missing field are
  // not, so a caller may ask about a name without first checking that it exists.
  const std::vector<Case> cases = {
      {h, "fn", true},       {h, "any", true},       {h, "typed_fn", true},  {h, "called", false},
      {h, "anon", false},    {h, "missing", false},  {k, "fn", true},         {k, "typed_fn", true},
      {k, "any", true},      {k, "called", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_placeholder_field(store.tables, store.exprs, pairs, c.table, c.name), c.placeholder) << c.name;
  // The same class field without its name pair is no longer a placeholder, since its declared type
  // then stands. The anonymous table `h` passed the `typed_fn` case above with no pair of its own.
  EXPECT_FALSE(is_placeholder_field(store.tables, store.exprs, {}, k, "typed_fn"));
}

// Merges one source into an anonymous table and into a named one with the same fields, to show
// that the name decides whether a placeholder function is replaced.
TEST(TableFields, MergingTables) {
  TestStoreBuilder b;
  const FunctionIndex fn = b.function();
  const TableIndex source_db = b.table();
  // The two `db` tables have no field in common, so after the merge the presence of `x` beside `y`
  // proves that they were joined and not swapped.
  b.table_at(source_db).fields.insert_or_assign("x", valued(b, constant(ValueType::number())));
  const TableIndex target_db = b.table();
  b.table_at(target_db).fields.insert_or_assign("y", valued(b, constant(ValueType::string())));
  model::TableInfo source;
  source.fields.insert_or_assign("run", valued(b, Expr::FunctionLiteral{fn}));
  source.fields.insert_or_assign("db", valued(b, constant(ValueType::table(source_db))));
  source.fields.insert_or_assign("new", valued(b, constant(ValueType::number())));
  const TableIndex s = b.table(source);
  model::TableInfo target;
  // Has the function type but no function behind it, which is the kind of value that a function
  // literal from the source can fill in.
  target.fields.insert_or_assign("run", valued(b, constant(ValueType::function()), ValueType::function()));
  target.fields.insert_or_assign("db", valued(b, constant(ValueType::table(target_db))));
  const TableIndex anonymous = b.table(target);
  // Copies the fields with their expression ids, so both targets start with the same values and
  // share `target_db`.
  model::TableInfo named = target;
  named.name = "Named";
  const TableIndex cls = b.table(named);
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    PathTables paths;
    // The path still points at the source's nested table. The merge has to redirect it, or later
    // writes to `Addon.db` would land in a table that the target no longer reaches.
    paths.insert_or_assign({"Addon", "db"}, source_db);
    merge_table_fields(s, anonymous, "Addon", store.tables, store.exprs, paths, 0);
    EXPECT_EQ(paths.at({"Addon", "db"}), target_db);
    merge_table_fields(s, cls, "Addon", store.tables, store.exprs, paths, 0);
    // Source and target are the same table here. The call must leave it intact, which the size
    // check of three fields at the end confirms.
    merge_table_fields(s, s, "Addon", store.tables, store.exprs, paths, 0);
    merge_table_fields(source_db, target_db, "Deep", store.tables, store.exprs, paths, 17);
  });
  const PreResolvedGlobals& store = pair.layer;
  const model::TableInfo& a = store.tables.get(anonymous.position());
  // On the anonymous table the literal replaces the bare function constant, so calls through `run`
  // can find the real function.
  EXPECT_TRUE(store.exprs.get(a.fields.find("run")->value_expr.position()).as<Expr::FunctionLiteral>());
  EXPECT_TRUE(a.fields.contains("new"));
  EXPECT_TRUE(store.tables.get(target_db.position()).fields.contains("x"));
  const model::TableInfo& c = store.tables.get(cls.position());
  // The named table keeps its own `run`, yet still takes `new`: a name protects existing fields
  // and does not block added ones.
  EXPECT_FALSE(store.exprs.get(c.fields.find("run")->value_expr.position()).as<Expr::FunctionLiteral>());
  EXPECT_TRUE(c.fields.contains("new"));
  EXPECT_EQ(store.tables.get(s.position()).fields.size(), 3u);
}

TEST(TableFields, FieldLocationsOfGlobals) {
  PreResolvedGlobals store = TestStoreBuilder().build_value();
  // Serves purely as a key. No table is added to the builder, because recording a location works
  // on the location map alone.
  const TableIndex t = TableIndex::global(0);
  copy_field_location(store.field_locations, t, "none", testing::value_global("g", testing::call_value()));
  // A path with an empty range at zero is treated like no location at all. Together with the
  // global that has no path, it leaves the table without any entry, not with an empty one.
  copy_field_location(store.field_locations, t, "zero", testing::from_file(testing::value_global("g", testing::call_value()), "a.lua", 0, 0));
  EXPECT_FALSE(store.field_locations.get(t));
  copy_field_location(store.field_locations, t, "x", testing::from_file(testing::value_global("g", testing::call_value()), "a.lua", 3, 7));
  const core::ExternalLocation& at = store.field_locations.get(t)->at("x");
  EXPECT_EQ(at.path, "a.lua");
  EXPECT_EQ(at.start, 3u);
  EXPECT_EQ(at.end, 7u);
  EXPECT_EQ(at.name_end, 0u);
}

// Follows a declared type onto the nested table that is the field's value: classes become its name
// and parents, an anonymous shape hands over its fields, and a missing type leaves it open.
TEST(TableFields, DeclaredTypesNameNestedTables) {
  TestStoreBuilder b;
  const TableIndex a_parent = b.class_table("AParent");
  model::TableInfo a;
  a.parents = {a_parent};
  const TableIndex a_id = b.class_table("A", a);
  model::TableInfo bcls;
  // Both classes share this parent, so the resulting parent list shows whether a repeated one is
  // dropped.
  bcls.parents = {a_parent};
  const TableIndex b_id = b.class_table("B", bcls);
  model::TableInfo shape;
  shape.fields.insert_or_assign("s", model::FieldInfo{});
  // `kept` exists on the shape without a value and on the value table as a number, so the merge
  // has a conflict to settle.
  shape.fields.insert_or_assign("kept", model::FieldInfo{});
  const TableIndex shape_id = b.table(shape);
  const TableIndex value = b.table();
  b.table_at(value).fields.insert_or_assign("kept", valued(b, constant(ValueType::number())));
  const TableIndex untyped = b.table();
  model::TableInfo holder;
  holder.fields.insert_or_assign("v", valued(b, constant(ValueType::table(value)), ValueType::any()));
  holder.fields.insert_or_assign("u", valued(b, constant(ValueType::table(untyped)), ValueType::any()));
  // The annotation text is set beside the type so that the last part of the test can see it being
  // cleared.
  holder.fields.find("v")->annotation = testing::type("A|B");
  const TableIndex h = b.table(holder);
  const ValueType declared =
      ValueType::union_of({ValueType::table(a_id), ValueType::table(b_id), ValueType::nil()});
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    apply_declared_table_type(h, "v", value, declared, store.tables, false);
    // With no resolved type, the nested table is marked as an open shape and the field's type is
    // dropped but left weak, so something better can still take its place.
    apply_declared_table_type(h, "u", untyped, std::nullopt, store.tables, true);
  });
  const PreResolvedGlobals& store = pair.sole;
  const model::TableInfo& v = store.tables.get(value.position());
  EXPECT_EQ(v.name, "A");
  // Built in order: A, then A's parent, then B. AParent is reached again through B and is not
  // added twice. The first class also supplies the name.
  EXPECT_EQ(v.parents, (std::vector<TableIndex>{a_id, a_parent, b_id}));
  const model::FieldInfo& f = *store.tables.get(h.position()).fields.find("v");
  // The field's type now names the value table itself in place of A and B, so members written to
  // that table stay visible through the field. Nil is carried over.
  EXPECT_EQ(f.ty, ValueType::union_of({ValueType::table(value), ValueType::nil()}));
  EXPECT_TRUE(f.weak);
  EXPECT_TRUE(store.tables.get(untyped.position()).open_shape);
  const model::FieldInfo& u = *store.tables.get(h.position()).fields.find("u");
  EXPECT_FALSE(u.ty);
  EXPECT_TRUE(u.weak);

  // A new store from the same builder, so the names and parents given above are not present here.
  PreResolvedGlobals shaped = b.build_value();
  apply_declared_table_type(h, "v", value, ValueType::table(shape_id), shaped.tables, false);
  const model::TableInfo& s = shaped.tables.get(value.position());
  // An anonymous shape has no name to give. Its fields are copied instead, and where both tables
  // have one, the value's own `kept` with its number wins over the empty one.
  EXPECT_FALSE(s.name);
  EXPECT_TRUE(s.fields.contains("s"));
  EXPECT_EQ(*constant_type(shaped.exprs, s.fields.find("kept")->value_expr), ValueType::number());
  const model::FieldInfo& cleared = *shaped.tables.get(h.position()).fields.find("v");
  // Once the shape's fields are on the table, the field needs no type of its own: type, annotation
  // and weak mark are all cleared, and its value alone describes it.
  EXPECT_FALSE(cleared.ty);
  EXPECT_FALSE(cleared.annotation);
  EXPECT_FALSE(cleared.weak);
}

TEST(TableFields, DeclaredClassFieldPairsLeaveInferredFieldsOut) {
  annotations::ClassDeclaration d = testing::declare_class("C", {}, {{"a", "number"}, {"b", "table"}});
  // `b` is listed as a member but also marked as inferred, so of the two fields only `a` counts as
  // declared.
  d.inferred_members = {"b"};
  const std::vector<annotations::ClassDeclaration> batch = {d};
  const NamePairSet pairs = declared_class_field_pairs(batch);
  EXPECT_EQ(pairs.size(), 1u);
  EXPECT_TRUE(pairs.contains({"C", "a"}));
}

}  // namespace
}  // namespace orvane::engine::pre_globals
