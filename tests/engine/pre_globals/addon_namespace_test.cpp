// The finishing steps on the add-on namespace table.
#include "engine/pre_globals/addon_namespace.hpp"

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

// Checks the two steps that connect the shared namespace table with declared classes.
// merge_addon_fields_into_classes joins a namespace field holding a table with the class of the
// same name, and distribute_addon_namespace hands namespace fields to the classes named by a map
// from file to class, moving the self of namespace methods along. Both need addon_table_idx, and
// the tests run each with and without it. The copy counts of the layer store show whether a step
// wrote anything.
core::ExternalLocation location_in(std::string path) { return core::ExternalLocation{std::move(path), 0, 1, 0, 0, std::nullopt}; }

TEST(AddonNamespace, NamespaceFieldsNamedLikeClassesMergeIntoThem) {
  TestStoreBuilder b;
  model::TableInfo foo;
  foo.fields.insert_or_assign("a", testing::constant_field(b, ValueType::number()));
  const TableIndex foo_id = b.class_table("Foo", foo);
  const TableIndex bar_id = b.class_table("Bar");
  const TableIndex baz_id = b.class_table("Baz");
  // a clashes with the class's own a, while b is new to the class. The literal uses strings and
  // the class a number, so the result shows which side won.
  model::TableInfo literal;
  literal.fields.insert_or_assign("a", testing::constant_field(b, ValueType::string()));
  literal.fields.insert_or_assign("b", testing::constant_field(b, ValueType::string()));
  const TableIndex literal_id = b.table(literal);
  // Three kinds of field named like a class: Foo holds a separate table, Bar holds a number and
  // Baz already holds the class table itself.
  model::TableInfo ns;
  ns.fields.insert_or_assign("Foo", testing::constant_field(b, ValueType::table(literal_id)));
  ns.fields.insert_or_assign("Bar", testing::constant_field(b, ValueType::number()));
  ns.fields.insert_or_assign("Baz", testing::constant_field(b, ValueType::table(baz_id)));
  const TableIndex ns_id = b.table(ns);

  // addon_table_idx is not set yet, so the step has no namespace to read and must not copy a
  // single table.
  StorePair without = run_on_both(b, [](PreResolvedGlobals& store) { merge_addon_fields_into_classes(store); });
  EXPECT_EQ(without.layer.tables.copy_count(), 0u);

  b.fields().addon_table_idx = ns_id;
  StorePair pair = run_on_both(b, [](PreResolvedGlobals& store) { merge_addon_fields_into_classes(store); });
  const PreResolvedGlobals& store = pair.layer;
  const model::TableInfo& merged = store.tables.get(foo_id.position());
  // On a clash the class keeps its own field; only missing ones, here b, are filled in from the
  // literal.
  EXPECT_EQ(*constant_type(store.exprs, merged.fields.find("a")->value_expr), ValueType::number());
  EXPECT_TRUE(merged.fields.contains("b"));
  // The namespace field now leads to the class table, so both names reach one table instead of two
  // that could drift apart.
  EXPECT_EQ(constant_table(store.exprs, store.tables.get(ns_id.position()).fields.find("Foo")->value_expr), foo_id);
  // A number has no fields to merge, so the class Bar stays empty.
  EXPECT_TRUE(store.tables.get(bar_id.position()).fields.empty());
  // An exact count, so a step that also copied tables it does not change would fail here.
  EXPECT_EQ(store.tables.copy_count(), 2u);
}

struct Namespace {
  TestStoreBuilder b;
  TableIndex ns, a, bcls;
  // Told apart by file: a/core.lua is in the class map of the first test below and c/other.lua is
  // not.
  FunctionIndex mapped, unmapped;
};

// Prepares two classes, a namespace with four fields and two methods whose self is the namespace.
// Only A has a field of its own, which lets a test follow a class field back into the namespace.
Namespace namespace_of_two_classes() {
  Namespace n;
  TestStoreBuilder& b = n.b;
  model::TableInfo a;
  a.fields.insert_or_assign("own_a", testing::constant_field(b, ValueType::number()));
  n.a = b.class_table("A", a);
  n.bcls = b.class_table("B");
  n.ns = b.table();
  model::TableInfo& ns = b.table_at(n.ns);
  for (const char* name : {"near_a", "in_b", "nowhere", "method"}) ns.fields.insert_or_assign(name, model::FieldInfo{});
  // near_a lies beside a/core.lua but in another file, in_b and method lie in the declaring files
  // themselves, and nowhere is left without a location on purpose.
  model::StringMap<core::ExternalLocation> located;
  located["near_a"] = location_in("a/util.lua");
  located["in_b"] = location_in("b/core.lua");
  located["method"] = location_in("a/core.lua");
  model::IdMap<TableIndex, model::StringMap<core::ExternalLocation>> field_locations;
  field_locations.emplace(n.ns, located);
  b.fields().field_locations = FieldLocations::from_map(std::move(field_locations));
  auto method_in = [&](std::string path) {
    model::Symbol self;
    self.name = model::SymbolName::name("self");
    model::SymbolVersion v;
    // Both methods start with the namespace as self, so any other type afterwards was set by the
    // distribution.
    v.resolved = ValueType::table(n.ns);
    self.versions.push_back(v);
    model::Function f;
    f.args = {b.symbol(self)};
    const FunctionIndex id = b.function(f);
    b.fields().namespace_functions.push_back(id);
    return std::make_pair(id, location_in(std::move(path)));
  };
  auto [mapped, mapped_at] = method_in("a/core.lua");
  auto [unmapped, unmapped_at] = method_in("c/other.lua");
  n.mapped = mapped;
  n.unmapped = unmapped;
  model::IdMap<FunctionIndex, core::ExternalLocation> function_locations;
  function_locations.emplace(mapped, mapped_at);
  function_locations.emplace(unmapped, unmapped_at);
  b.fields().function_locations = model::SharedMap<FunctionIndex, core::ExternalLocation>::from_map(function_locations);
  b.fields().addon_table_idx = n.ns;
  return n;
}

TEST(AddonNamespace, FieldsGoToTheClassesOfTheNearestDeclaringFiles) {
  Namespace n = namespace_of_two_classes();
  // "a/./core.lua" is another spelling of a/core.lua and names the same class, so it must not
  // change the outcome.
  const AddonNamespaceClasses classes = {{"a/core.lua", "A"}, {"b/core.lua", "B"}, {"a/./core.lua", "A"}};
  StorePair pair = run_on_both(n.b, [&](PreResolvedGlobals& store) { distribute_addon_namespace(store, classes); });
  const PreResolvedGlobals& store = pair.layer;
  const model::TableInfo& a = store.tables.get(n.a.position());
  const model::TableInfo& b = store.tables.get(n.bcls.position());
  // a/util.lua declares no class. The nearest declaring file is a/core.lua in the same directory,
  // so the field goes to A.
  EXPECT_TRUE(a.fields.contains("near_a"));
  EXPECT_TRUE(a.fields.contains("method"));
  EXPECT_FALSE(b.fields.contains("near_a"));
  EXPECT_TRUE(b.fields.contains("in_b"));
  EXPECT_FALSE(a.fields.contains("in_b"));
  // With two classes to choose from, a field without a location has no nearest file and goes to
  // neither.
  EXPECT_FALSE(a.fields.contains("nowhere"));
  EXPECT_FALSE(b.fields.contains("nowhere"));
  // Class fields flow back too: own_a becomes visible on the namespace.
  EXPECT_TRUE(store.tables.get(n.ns.position()).fields.contains("own_a"));
  // Only the field A had before the distribution is recorded, not near_a or method, which it
  // received from the namespace. The root split reads this list to tell a class's own fields from
  // handed-out ones.
  EXPECT_EQ(store.namespace_class_fields.at("A"), std::vector<std::string>{"own_a"});
  auto self_type = [&](FunctionIndex f) {
    return store.symbols.get(store.functions.get(f.position()).args[0].position()).versions[0].resolved;
  };
  EXPECT_EQ(self_type(n.mapped), ValueType::table(n.a));
  // No class is declared in this method's file or directory, so its self remains the namespace.
  EXPECT_EQ(self_type(n.unmapped), ValueType::table(n.ns));
}

TEST(AddonNamespace, OneClassTakesEveryNamespaceField) {
  Namespace n = namespace_of_two_classes();
  const AddonNamespaceClasses classes = {{"x.lua", "B"}};
  StorePair pair = run_on_both(n.b, [&](PreResolvedGlobals& store) { distribute_addon_namespace(store, classes); });
  // With a single class, locations do not matter: x.lua is near none of the fields, yet B receives
  // all four, even nowhere. own_a is not among them, since A is not in this class map.
  EXPECT_EQ(pair.layer.tables.get(n.bcls.position()).fields.size(), 4u);

  n.b.fields().addon_table_idx.reset();
  StorePair none = run_on_both(n.b, [&](PreResolvedGlobals& store) { distribute_addon_namespace(store, classes); });
  EXPECT_EQ(none.layer.tables.copy_count(), 0u);
  // The symbols are counted as well, because moving self would copy a symbol without touching a
  // table.
  EXPECT_EQ(none.layer.symbols.copy_count(), 0u);
}

}  // namespace
}  // namespace orvane::engine::pre_globals
