// Class lineage, inherited fields and mixin links.
#include "engine/pre_globals/class_lineage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/xml_scan/frames/scan_xml_file.hpp"
#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals {
namespace {

using core::ValueType;
using model::PreResolvedGlobals;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;

TEST(ClassLineage, LineageListsEachIdOnceOwnFirst) {
  TestStoreBuilder b;
  const TableIndex lone = b.table();
  const TableIndex p = b.table();
  model::TableInfo repeated;
  // The table must list itself as a parent, but its id is not known until it has been added. The
  // middle entry is a placeholder that is overwritten below, which leaves the parents p, self, p.
  repeated.parents = {p, TableIndex::global(3), p};
  const TableIndex self = b.table(repeated);
  b.table_at(self).parents[1] = self;
  const PreResolvedGlobals store = b.build_value();
  EXPECT_EQ(table_lineage(store.tables, lone), std::vector<TableIndex>{lone});
  // The table's own id comes first. Its second mention among the parents and the repeated p are
  // dropped, so three parents give a lineage of two ids.
  EXPECT_EQ(table_lineage(store.tables, self), (std::vector<TableIndex>{self, p}));
}

TEST(ClassLineage, InheritedFieldsStopAtLooseFieldsTheirClassDoesNotDeclare) {
  TestStoreBuilder b;
  model::TableInfo loose;
  // A field of type any counts as loose as long as its class does not list it among the declared
  // fields.
  loose.fields.insert_or_assign("f", testing::typed_field(ValueType::any()));
  const TableIndex loose_id = b.class_table("Loose", loose);
  model::TableInfo typed_table;
  typed_table.fields.insert_or_assign("f", testing::typed_field(ValueType::number()));
  const TableIndex typed_id = b.class_table("Typed", typed_table);
  const PreResolvedGlobals store = b.build_value();
  DeclaredClassFields declared;
  const std::vector<TableIndex> ids = {loose_id, typed_id};
  // Loose is searched first and its undeclared f ends the search with null. The search does not go
  // on to the number field in Typed, which the next check finds when Typed is searched alone.
  EXPECT_EQ(find_inherited_field(store.tables, declared, ids, "f"), nullptr);
  EXPECT_EQ(find_inherited_field(store.tables, declared, std::vector<TableIndex>{typed_id}, "f")->ty,
            ValueType::number());
  // Once f is declared for Loose, the same search returns that field with its type any. The type
  // did not change, so the declaration is what makes the difference.
  declared["Loose"].insert("f");
  EXPECT_EQ(find_inherited_field(store.tables, declared, ids, "f")->ty, ValueType::any());
  EXPECT_EQ(find_inherited_field(store.tables, declared, {}, "f"), nullptr);
}

TEST(ClassLineage, OnlyInstancesInheritFields) {
  TestStoreBuilder b;
  model::TableInfo cls;
  cls.fields.insert_or_assign("f", testing::typed_field(ValueType::number()));
  const TableIndex widget = b.class_table("Widget", cls);
  model::TableInfo instance;
  // An instance is recognised by carrying the same name as the class it has as parent. Button
  // below has the same parent but a name of its own, and the last table has no name, so neither of
  // them counts.
  instance.name = "Widget";
  instance.parents = {widget};
  const TableIndex of_widget = b.table(instance);
  model::TableInfo subclass;
  subclass.name = "Button";
  subclass.parents = {widget};
  const TableIndex button = b.table(subclass);
  model::TableInfo anonymous;
  anonymous.parents = {widget};
  const TableIndex unnamed = b.table(anonymous);
  const PreResolvedGlobals store = b.build_value();
  EXPECT_TRUE(inherits_field(store.tables, {}, of_widget, "f"));
  // Being an instance is not enough: the parent class must also have the field, and Widget has no
  // g.
  EXPECT_FALSE(inherits_field(store.tables, {}, of_widget, "g"));
  EXPECT_FALSE(inherits_field(store.tables, {}, button, "f"));
  EXPECT_FALSE(inherits_field(store.tables, {}, unnamed, "f"));
  // Widget holds f itself but has no parent to inherit it from, so the answer is false.
  EXPECT_FALSE(inherits_field(store.tables, {}, widget, "f"));
}

// A global whose value is a call and whose working data lists the mixins by name, in the order
// given.
annotations::ExternalGlobal composed(std::string name, std::vector<std::string> mixins) {
  annotations::ExternalGlobal g = testing::value_global(std::move(name), testing::call_value());
  g.edit_working().mixins = std::move(mixins);
  return g;
}

TEST(ClassLineage, MixinsComeFirstLastNamedFirstThenWhatTheyInherit) {
  TestStoreBuilder b;
  const TableIndex first_parent = b.class_table("FirstParent");
  model::TableInfo first;
  first.parents = {first_parent};
  const TableIndex m1 = b.class_table("First", first);
  const TableIndex second_parent = b.class_table("SecondParent");
  model::TableInfo second;
  second.parents = {second_parent};
  const TableIndex m2 = b.class_table("Second", second);
  const TableIndex old_parent = b.class_table("Old");
  model::TableInfo composed_class;
  composed_class.parents = {old_parent};
  const TableIndex c = b.class_table("Composed", composed_class);
  // This table is no class. Its name is made known through global_tables below, so a mixin may be
  // found there as well as among the classes.
  const TableIndex from_table = b.table();
  const TableIndex a = b.class_table("A");
  const TableIndex cycle_b = b.class_table("B");
  const TableIndex plain = b.class_table("Plain");
  const std::vector<annotations::ExternalGlobal> globals = {
      composed("Composed", {"First", "Unknown", "Composed", "Second", "Table"}),
      composed("A", {"B"}),
      composed("B", {"A"}),
      testing::value_global("Plain", testing::call_value()),
  };
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    NamedTables global_tables;
    global_tables.emplace("Table", from_table);
    link_class_mixins(store.tables, store.classes, global_tables, globals);
  });
  const PreResolvedGlobals& store = pair.layer;
  EXPECT_EQ(store.tables.get(c.position()).parents,
            (std::vector<TableIndex>{from_table, m2, m1, old_parent, second_parent, first_parent}));
  EXPECT_TRUE(store.tables.get(c.position()).open_fields);
  // A and B mix in each other. Each gets the other as its parent, and the walk ends without adding
  // the class to its own list.
  EXPECT_EQ(store.tables.get(a.position()).parents, std::vector<TableIndex>{cycle_b});
  EXPECT_EQ(store.tables.get(cycle_b.position()).parents, std::vector<TableIndex>{a});
  EXPECT_FALSE(store.tables.get(plain.position()).open_fields);
  // One copy each for Composed, A and B, although Composed gains several parents. Plain has no
  // mixins and is not written.
  EXPECT_EQ(store.tables.copy_count(), 3u);
}

TEST(ClassLineage, DeclarationsWithMixinsOpenTheirClassOnce) {
  TestStoreBuilder b;
  const TableIndex mixed = b.class_table("Mixed");
  model::TableInfo open;
  open.open_fields = true;
  b.class_table("Open", open);
  annotations::ClassDeclaration with_mixins = testing::declare_class("Mixed");
  with_mixins.name_list_a = {"M"};
  annotations::ClassDeclaration already = testing::declare_class("Open");
  already.name_list_a = {"M"};
  // Mixed has to be opened, Open already is, and Other has no table in the store and names no
  // mixins. Only Mixed needs a write, hence the single copy expected below.
  const std::vector<annotations::ClassDeclaration> batch = {with_mixins, already, testing::declare_class("Other")};
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    mark_declared_class_tables(store.tables, store.classes, batch);
  });
  EXPECT_TRUE(pair.layer.tables.get(mixed.position()).open_fields);
  EXPECT_EQ(pair.layer.tables.copy_count(), 1u);
}

// An XML frame's first name list holds its OnLoad functions: such a frame's class opens its
// fields, since the function may set any of them.
TEST(ClassLineage, XmlFrameWithOnLoadFunctionOpensItsClass) {
  TestStoreBuilder b;
  const TableIndex loaded = b.class_table("Loaded");
  const TableIndex plain = b.class_table("Plain");
  // Both frames have an OnLoad with a method, but only Loaded names a function. Plain's inline
  // script sets self.count and still leaves its class closed, so neither a method nor a script
  // body counts as an OnLoad function.
  const auto scan = xml_scan::scan_xml_file(R"(<Ui>
      <Frame name="Loaded"><Scripts><OnLoad function="Loaded_OnLoad" method="Init"/></Scripts></Frame>
      <Frame name="Plain"><Scripts><OnLoad method="Init">self.count = 0</OnLoad></Scripts></Frame></Ui>)",
                                            "ui.xml");
  // Each of the two named frames must yield a class declaration. Without this check a scan that
  // found nothing would let the closed-class expectation for Plain pass for no reason.
  ASSERT_EQ(scan.classes.size(), 2u);
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    mark_declared_class_tables(store.tables, store.classes, scan.classes);
  });
  EXPECT_TRUE(pair.layer.tables.get(loaded.position()).open_fields);
  EXPECT_FALSE(pair.layer.tables.get(plain.position()).open_fields);
}

}  // namespace
}  // namespace orvane::engine::pre_globals
