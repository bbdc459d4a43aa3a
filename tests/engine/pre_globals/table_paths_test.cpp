// Table paths and class field tables.
#include "engine/pre_globals/table_paths.hpp"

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

// Runs several walks on one store, because the point is what a later walk finds: tables made
// earlier are reused, and a class table is replaced by a fork once.
TEST(TablePaths, WalksCreateCacheAndForkTables) {
  TestStoreBuilder b;
  const TableIndex foo = b.table();
  const TableIndex widget = b.class_table("Widget");
  model::TableInfo holder;
  holder.fields.insert_or_assign("num", valued(b, Expr::Constant{ValueType::number()}));
  holder.fields.insert_or_assign("w", valued(b, Expr::Constant{ValueType::table(widget)}));
  const TableIndex h = b.table(holder);
  // Supplies the file and range given to fields that a walk has to create. Its start of 4 is
  // checked on `a` below.
  const annotations::ExternalGlobal attached =
      testing::from_file(testing::member_write("Foo", {"a", "b"}, "m"), "foo.lua", 4, 9);
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    PathTables paths;
    // The context refers to the maps and does not own them, so `paths` can be inspected directly
    // after a walk. The last flag makes names with a leading underscore protected.
    TablePathContext context{store.tables, store.exprs, paths, store.field_locations, true};
    const std::vector<std::string> ab = {"a", "b"};
    std::optional<TablePathEnd> end = resolve_table_path(foo, "Foo", ab, context, attached);
    ASSERT_TRUE(end);
    // The path is joined with dots from the root name. Cache keys use the path of the parent plus
    // the field, so `b` is found under Foo.a and not under Foo.
    EXPECT_EQ(end->path, "Foo.a.b");
    EXPECT_EQ(paths.at({"Foo", "a"}), *constant_table(store.exprs, store.tables.get(foo.position()).fields.find("a")->value_expr));
    EXPECT_EQ(paths.at({"Foo.a", "b"}), end->table);
    EXPECT_EQ(store.field_locations.get(foo)->at("a").start, 4u);
    // Repeating the walk must return the same table without adding one. Otherwise members written
    // to one path would be spread over several tables.
    const std::uint64_t tables = store.tables.len();
    EXPECT_EQ(resolve_table_path(foo, "Foo", ab, context, attached)->table, end->table);
    EXPECT_EQ(store.tables.len(), tables);

    // `num` holds a number, so there is no table to go through. The walk gives up with an empty
    // result and does not replace the value.
    EXPECT_FALSE(resolve_table_path(h, "H", std::vector<std::string>{"num", "x"}, context, attached));
    // `w` holds a shared class table. Writing into it would change every other user of `Widget`,
    // so the walk makes a new table with the same name and the class as its first parent.
    std::optional<TablePathEnd> fork = resolve_table_path(h, "H", std::vector<std::string>{"w"}, context, attached);
    ASSERT_TRUE(fork);
    const model::TableInfo& forked = store.tables.get(fork->table.position());
    EXPECT_EQ(forked.name, "Widget");
    EXPECT_EQ(forked.parents.front(), widget);
    const model::FieldInfo& w = *store.tables.get(h.position()).fields.find("w");
    // Type and value have to be redirected together. If one still named the class, a reader would
    // miss the members written to the fork, depending on which of the two it consulted.
    EXPECT_EQ(w.ty, ValueType::table(fork->table));
    EXPECT_EQ(constant_table(store.exprs, w.value_expr), fork->table);
    // The second walk recognises the fork and returns it, where forking again would build a chain
    // of copies.
    EXPECT_EQ(resolve_table_path(h, "H", std::vector<std::string>{"w"}, context, attached)->table, fork->table);

    const std::vector<std::string> hidden = {"_cache", "shown"};
    resolve_table_path(foo, "Foo", hidden, context, attached);
    EXPECT_EQ(store.tables.get(foo.position()).fields.find("_cache")->visibility, model::VISIBILITY_PROTECTED);
    // The flag is read during each walk, so changing it affects fields created from here on.
    // `_cache` was made while it was set, and `_open` is now public.
    context.implicit_protected_prefix = false;
    resolve_table_path(foo, "Foo", std::vector<std::string>{"_open"}, context, attached);
    EXPECT_EQ(store.tables.get(foo.position()).fields.find("_open")->visibility, model::VISIBILITY_PUBLIC);
  });
}

TEST(TablePaths, ClassFieldsDeclaredAsTablesGetTheirTables) {
  TestStoreBuilder b;
  model::TableInfo cls;
  // The type says table without naming which one. The steps below give such fields a table index,
  // while `typed`, declared as a number, must stay as it is.
  cls.fields.insert_or_assign("db", valued(b, Expr::Constant{ValueType::table()}, ValueType::table()));
  cls.fields.insert_or_assign("pending", valued(b, Expr::Constant{ValueType::table()}, ValueType::table()));
  cls.fields.insert_or_assign("typed", valued(b, Expr::Constant{ValueType::number()}, ValueType::number()));
  const TableIndex c = b.class_table("Cls", cls);
  annotations::ExternalGlobal obj = testing::table_global("Obj");
  obj.type_from_class = true;
  obj.edit_rare().types = {testing::type("Cls")};
  // `pending` has constructor entries and, further down, a method written under it. That
  // combination is what gives it a table of its own.
  obj.edit_working().table_fields = {{"pending", testing::table_value({{"k", testing::number_value("1")}}), {}},
                      {"typed", testing::table_value(), {}}};
  const std::vector<annotations::ExternalGlobal> globals = {
      obj,
      testing::method_member("Cls", {"pending"}, "run"),
      testing::method_member("Cls", {"typed"}, "run"),
  };
  const std::vector<annotations::ClassDeclaration> declarations = {
      [] {
        annotations::ClassDeclaration d = testing::declare_class("Cls", {}, {{"db", "table"}});
        // `db` is known as a table by inference, with no constructor entries, so it gets its table
        // when a path is walked through it.
        d.inferred_members = {"db"};
        return d;
      }(),
  };
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    // Built anew for each store, since the calls below add class field tables to it, and their
    // indices belong to one store.
    BuildContext context = build_context(globals, declarations);
    // An empty path names no field, so there is nothing to do and the answer is false.
    EXPECT_FALSE(materialize_class_field_path(context, c, "Cls", {}, store.tables, store.exprs));
    const std::vector<std::string> db = {"db", "x"};
    EXPECT_TRUE(materialize_class_field_path(context, c, "Cls", db, store.tables, store.exprs));
    EXPECT_EQ(context.class_field_tables.size(), 1u);
    const std::uint64_t tables = store.tables.len();
    // True means that the path starts at a field with a table, not that one was just made: the
    // repeated call also answers true and the table count does not move.
    EXPECT_TRUE(materialize_class_field_path(context, c, "Cls", db, store.tables, store.exprs));
    EXPECT_EQ(store.tables.len(), tables);
    EXPECT_FALSE(materialize_class_field_path(context, c, "Cls", std::vector<std::string>{"nothing"}, store.tables,
                                              store.exprs));

    // Comes before `type_class_field_tables`, which sets the field types to the tables made here.
    // `db` is not among the results, as its table was made by the walk above.
    const auto created = create_class_field_tables(context, store.classes, store.tables, store.exprs);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].second.size(), 1u);
    type_class_field_tables(context, store.classes, store.tables, store.exprs);
    const model::TableInfo& typed = store.tables.get(c.position());
    EXPECT_EQ(typed.fields.find("pending")->ty, ValueType::table(created[0].first));
    EXPECT_TRUE(typed.fields.find("db")->ty->table_index());
    // The method written under `typed` does not turn it into a table, because its declared type
    // has priority.
    EXPECT_EQ(typed.fields.find("typed")->ty, ValueType::number());
  });
}

// Checks when a member write below a class global starts from the global itself. `kept` is
// registered as a table field of the class, which normally rules this out.
TEST(TablePaths, ClassGlobalRoots) {
  const BuildContext context = [] {
    BuildContext c;
    c.table_member_pairs.insert({"Cls", "kept"});
    return c;
  }();
  const model::StringSet class_globals = {"Cls"};
  struct Case {
    annotations::ExternalGlobal global;
    std::vector<std::string> path;
    bool root;
  };
  // The second and third rows share the path `kept` and differ in the value: an injected value
  // counts as rooted at the class global even though the pair is registered. An empty path and an
  // owner outside the set both answer false.
  const std::vector<Case> cases = {
      {testing::member_write("Cls", {"x"}, "m"), {"x"}, true},
      {testing::member_write("Cls", {"kept"}, "m"), {"kept"}, false},
      {testing::field_member("Cls", {"kept"}, "m", annotations::value_kind::Injected{}), {"kept"}, true},
      {testing::member_write("Cls", {}, "m"), {}, false},
      {testing::member_write("Other", {"x"}, "m"), {"x"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(root_is_class_global(context, class_globals, c.global, c.path), c.root);
}

TEST(TablePaths, TableGlobalsRecordTheirConstructorFields) {
  TestStoreBuilder b;
  model::TableInfo t;
  t.fields.insert_or_assign("old", model::FieldInfo{});
  const TableIndex table = b.table(t);
  // Three entries with distinct ranges: a field that exists already, a new one, and a bracketed
  // key that describes a type and never becomes a field.
  annotations::ExternalGlobal g = testing::table_global(
      "T", {{"old", testing::number_value("1"), {1, 2}},
            {"fresh", testing::number_value("2"), {3, 8}},
            {"[any]", testing::number_value("3"), {9, 10}}});
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    PendingCallFields pending;
    DeclaredFieldSet declared;
    EntryTargets targets{store.tables, store.exprs, store.number_literals.write(), store.string_literals, pending};
    record_table_global_fields(g, table, targets, store.field_locations, declared);
    // By now `fresh` was added by the call above, which had no path. This call has one, but it
    // meets an existing field and so records no location.
    record_table_global_fields(testing::from_file(g, "t.lua"), table, targets, store.field_locations, declared);
    EXPECT_TRUE(declared.contains({table, "fresh"}));
  });
  // Without a path nothing is located; by the second call "fresh" is a field already.
  EXPECT_FALSE(pair.layer.field_locations.get(table));
  EXPECT_EQ(pair.layer.tables.get(table.position()).value_type, ValueType::number());

  // Starts over from the untouched builder, so `fresh` is new when the global with a path arrives,
  // and its location can be recorded.
  PreResolvedGlobals store = b.build_value();
  PendingCallFields pending;
  DeclaredFieldSet declared;
  // The targets refer to the parts of one particular store, so the new store needs its own.
  EntryTargets targets{store.tables, store.exprs, store.number_literals.write(), store.string_literals, pending};
  record_table_global_fields(testing::from_file(g, "t.lua"), table, targets, store.field_locations, declared);
  // The start comes from the entry's own range of 3 to 8. `old` was there before the call and the
  // bracketed key has no field, so neither gets a location.
  EXPECT_EQ(store.field_locations.get(table)->at("fresh").start, 3u);
  EXPECT_FALSE(store.field_locations.get(table)->contains("old"));
  EXPECT_FALSE(store.field_locations.get(table)->contains("[any]"));
}

}  // namespace
}  // namespace orvane::engine::pre_globals
