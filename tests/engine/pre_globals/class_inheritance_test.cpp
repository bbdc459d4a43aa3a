// The class inheritance pass.
#include "engine/pre_globals/shared/class_inheritance.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pre_globals/shared/apply_class_fields.hpp"
#include "engine/pre_globals/shared/register_classes.hpp"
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

// Registration, fields, then inheritance, as the builds run them.
void declare_and_inherit(PreResolvedGlobals& store, std::span<const ClassDeclaration> batch) {
  // The whole batch is registered before the later steps run, since a declaration may name a class
  // that comes further down: Derived names Base before Base is declared.
  TypeDeclarationView declare = TypeDeclarationView::of(store);
  register_classes(batch, {}, declare, true, true);
  StoreBuildView fields = StoreBuildView::of(store);
  // Fields must be in place before inheritance, which reads them from the parents: the value field
  // of Box has to exist before ItemBox can get its own copy with Item for T.
  apply_class_fields(batch, fields, store.declared_class_fields.write(), store.field_locations, store.string_literals,
                     store.number_literals.write());
  StoreBuildView view = StoreBuildView::of(store);
  apply_class_inheritance(batch, view);
}

// Returns a reference into the store, not a copy, so it must not outlive the store or be kept
// across a later write to its tables.
const model::TableInfo& class_named(const PreResolvedGlobals& store, const std::string& name) {
  return store.tables.get(store.classes.at(name).position());
}
// Keeps the order of the names. Comparing parents with this list therefore checks the order of the
// ancestors as well as which ones are there.
std::vector<TableIndex> ids(const PreResolvedGlobals& store, std::vector<std::string> names) {
  std::vector<TableIndex> out;
  for (const std::string& n : names) out.push_back(store.classes.at(n));
  return out;
}

TEST(ClassInheritance, AncestorListsCloseOverTheBatchAndEndOnCycles) {
  const std::vector<ClassDeclaration> batch = {
      declare_class("Self", {"Self"}),          declare_class("A", {"B"}),         declare_class("B", {"A"}),
      declare_class("Derived", {"Base"}),       declare_class("Base", {"Root"}),   declare_class("Root"),
      declare_class("Twice", {"Root"}),         declare_class("Twice", {"A", "Root"}),
      declare_class("Map", {"table<string, number>"}),
      // Declared first without parents: the later declaration's still count, for it and below.
      declare_class("Late"),                    declare_class("Child", {"Late"}),  declare_class("Late", {"Base"}),
  };
  StorePair pair = run_on_both(TestStoreBuilder(), [&](PreResolvedGlobals& store) { declare_and_inherit(store, batch); });
  const PreResolvedGlobals& store = pair.sole;
  // A class that names itself as parent ends up with no parents, because its own id is left out of
  // its list.
  EXPECT_TRUE(class_named(store, "Self").parents.empty());
  // A and B name each other. Following A leads to B and back to A, where it stops, so each list
  // holds just the other class.
  EXPECT_EQ(class_named(store, "A").parents, ids(store, {"B"}));
  EXPECT_EQ(class_named(store, "B").parents, ids(store, {"A"}));
  EXPECT_EQ(class_named(store, "Derived").parents, ids(store, {"Base", "Root"}));
  // The two declarations of Twice add up. The first gives Root, the second adds A and repeats
  // Root, which is not listed again, and A then brings in its own ancestor B: Root, A, B.
  EXPECT_EQ(class_named(store, "Twice").parents, ids(store, {"Root", "A", "B"}));
  // A table<string, number> parent is no class. It leaves the parent list empty and sets the key
  // and value types of the class instead.
  EXPECT_TRUE(class_named(store, "Map").parents.empty());
  EXPECT_EQ(class_named(store, "Map").key_type, ValueType::string());
  EXPECT_EQ(class_named(store, "Map").value_type, ValueType::number());
  EXPECT_EQ(class_named(store, "Late").parents, ids(store, {"Base", "Root"}));
  // Child names Late, whose parent Base comes from a declaration further down the batch. The list
  // still reaches the end of the chain: Late, Base, Root.
  EXPECT_EQ(class_named(store, "Child").parents, ids(store, {"Late", "Base", "Root"}));
}

// Base and Root are in the store beforehand and are not part of the batch, so their ancestors and
// index types have to come from the stored tables.
TEST(ClassInheritance, ParentsKnownOnlyToTheStoreContributeTheirStoredAncestors) {
  TestStoreBuilder stub;
  const TableIndex root = stub.class_table("Root");
  model::TableInfo base;
  // Base's own parent list is set by hand, as an earlier build would have left it. Derived names
  // Base alone and gets Root from this list.
  base.parents = {root};
  base.key_type = ValueType::string();
  base.value_type = ValueType::number();
  stub.class_table("Base", base);
  const std::vector<ClassDeclaration> batch = {declare_class("Derived", {"Base"}),
                                               declare_class("Keyed", {"table<number, string>", "Base"})};
  StorePair pair = run_on_both(stub, [&](PreResolvedGlobals& store) { declare_and_inherit(store, batch); });
  const PreResolvedGlobals& store = pair.layer;
  EXPECT_EQ(class_named(store, "Derived").parents, ids(store, {"Base", "Root"}));
  EXPECT_EQ(class_named(store, "Derived").key_type, ValueType::string());
  // Keyed names an index type of its own and also Base, whose key is string. Its own number key
  // stays, although Base is named last.
  EXPECT_EQ(class_named(store, "Keyed").key_type, ValueType::number());
  // The stored tables of Base and Root are read but not written, so nothing in the layer had to be
  // copied.
  EXPECT_EQ(store.tables.copy_count(), 0u);
}

// Two index types among the parents of one class: the later one replaces both key and value,
// giving number and boolean. This differs from Keyed above, where a class named last did not
// replace the index type written out before it.
TEST(ClassInheritance, TheLastParentWithIndexTypesWins) {
  const std::vector<ClassDeclaration> batch = {
      declare_class("Two", {"table<string, number>", "table<number, boolean>"})};
  PreResolvedGlobals store = TestStoreBuilder().build_value();
  declare_and_inherit(store, batch);
  EXPECT_EQ(class_named(store, "Two").key_type, ValueType::number());
  EXPECT_EQ(class_named(store, "Two").value_type, ValueType::boolean());
}

TEST(ClassInheritance, GenericParentsGiveTypeArgumentsAndSpecialisedFields) {
  ClassDeclaration box = declare_class("Box", {}, {{"value", "T"}, {"count", "number"}});
  // Marks T as a type parameter of Box. The related_names entries below pair the parent's name
  // with the arguments given for it, here Item for T.
  box.generic_names = {"T"};
  ClassDeclaration item_box = declare_class("ItemBox", {"Box<Item>"}, {{"count", "integer"}});
  item_box.related_names = {{"Box", {"Item"}}};
  ClassDeclaration number_box = declare_class("NumberBox", {"Box<number>"});
  number_box.related_names = {{"Box", {"number"}}};
  const std::vector<ClassDeclaration> batch = {declare_class("Item"), box, item_box, number_box};
  StorePair pair = run_on_both(TestStoreBuilder(), [&](PreResolvedGlobals& store) { declare_and_inherit(store, batch); });
  const PreResolvedGlobals& store = pair.sole;
  const model::TableInfo& t = class_named(store, "ItemBox");
  // Asserted, not just expected, because the next lines read element 0.
  ASSERT_EQ(t.parent_type_args.size(), 1u);
  EXPECT_EQ(t.parent_type_args[0].parent, store.classes.at("Box"));
  EXPECT_EQ(t.parent_type_args[0].args, std::vector<ValueType>{ValueType::table(store.classes.at("Item"))});
  ASSERT_TRUE(t.fields.contains("value"));
  const model::FieldInfo& value = *t.fields.find("value");
  // With T bound to Item, the inherited field value gets the type Item on ItemBox. Its annotation
  // still reads T, and its value expression is a constant of the new type, so type and expression
  // must change together.
  EXPECT_EQ(value.ty, ValueType::table(store.classes.at("Item")));
  EXPECT_EQ(value.annotation, testing::type("T"));
  EXPECT_EQ(store.exprs.get(value.value_expr.position()), model::Expr(model::Expr::Constant{*value.ty}));
  EXPECT_EQ(t.fields.find("count")->ty, ValueType::number());
  // Here T is bound to number, not to a class. No copy of the field is made on NumberBox, in
  // contrast to ItemBox.
  EXPECT_FALSE(class_named(store, "NumberBox").fields.contains("value"));
}

TEST(ClassInheritance, CovariantOverridesRetypeFieldsAndLinkTheFieldClasses) {
  ClassDeclaration base = declare_class("Base", {}, {{"frame", "BaseFrame"}});
  // Both classes map the field frame to a class name in text_map. Mine has no field list of its
  // own, so this pair of entries is what makes its frame an override of the one in Base.
  base.text_map = {{"frame", "BaseFrame"}};
  ClassDeclaration mine = declare_class("Mine", {"Base"});
  mine.text_map = {{"frame", "MyFrame"}};
  const std::vector<ClassDeclaration> batch = {declare_class("BaseFrame"), declare_class("MyFrame"), base, mine};
  StorePair pair = run_on_both(TestStoreBuilder(), [&](PreResolvedGlobals& store) { declare_and_inherit(store, batch); });
  const PreResolvedGlobals& store = pair.sole;
  // Mine gets its own frame field typed MyFrame, with a value expression to match. The field on
  // Base must keep BaseFrame, so the override may not be written through to the parent's table.
  const model::FieldInfo& frame = *class_named(store, "Mine").fields.find("frame");
  EXPECT_EQ(frame.ty, ValueType::table(store.classes.at("MyFrame")));
  EXPECT_EQ(store.exprs.get(frame.value_expr.position()), model::Expr(model::Expr::Constant{*frame.ty}));
  // MyFrame was declared without parents. The override links it below BaseFrame, so that a MyFrame
  // can stand where Base promises a BaseFrame.
  EXPECT_EQ(class_named(store, "MyFrame").parents, ids(store, {"BaseFrame"}));
  EXPECT_EQ(class_named(store, "Base").fields.find("frame")->ty, ValueType::table(store.classes.at("BaseFrame")));
}

TEST(ClassInheritance, ASecondRunWritesNothing) {
  const std::vector<ClassDeclaration> batch = {declare_class("Derived", {"Base"}), declare_class("Base", {"Root"}),
                                               declare_class("Root")};
  TestStoreBuilder builder;
  PreResolvedGlobals first = builder.build_value();
  declare_and_inherit(first, batch);
  // The finished tables become a shared base: a write would now copy.
  PreResolvedGlobals frozen = first;
  frozen.tables = model::LayeredVec<model::TableInfo>::from_list(first.tables.to_list());
  PreResolvedGlobals again = frozen;
  // Just the inheritance pass runs again, over tables that already hold its results. Zero copies
  // shows that it compares before it asks for write access, and the list comparison shows that the
  // contents stayed the same.
  StoreBuildView view = StoreBuildView::of(again);
  apply_class_inheritance(batch, view);
  EXPECT_EQ(again.tables.copy_count(), 0u);
  EXPECT_EQ(again.tables.to_list(), first.tables.to_list());
}

}  // namespace
}  // namespace orvane::engine::pre_globals::shared
