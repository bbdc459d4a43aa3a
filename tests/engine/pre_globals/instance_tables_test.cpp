// Instance table normalisation.
#include "engine/pre_globals/instance_tables.hpp"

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

// Keeping the builder next to the indices lets a test go on adding or editing tables before it
// builds a store, as the flattening test below does; the indices stay valid in stores built from
// `b`.
struct Scene {
  TestStoreBuilder b;
  TableIndex base, widget, frame, instance, fresh, shared;
};

// Widget (parent Base) declares n: number, loose: any, opt: Frame?, shared_a: Frame; Frame declares size.
Scene scene() {
  Scene s;
  TestStoreBuilder& b = s.b;
  s.base = b.class_table("Base");
  model::TableInfo frame;
  frame.fields.insert_or_assign("size", valued(b, Expr::Call{}, ValueType::number()));
  s.frame = b.class_table("Frame", frame);
  model::TableInfo widget;
  widget.parents = {s.base};
  widget.fields.insert_or_assign("n", valued(b, Expr::Call{}, ValueType::number()));
  widget.fields.insert_or_assign("loose", valued(b, Expr::Call{}, ValueType::any()));
  widget.fields.insert_or_assign("fn", valued(b, Expr::Call{}, ValueType::number()));
  widget.fields.insert_or_assign("opt", valued(b, Expr::Call{}, ValueType::union_of({ValueType::table(s.frame), ValueType::nil()})));
  widget.fields.insert_or_assign("shared_a", valued(b, Expr::Call{}, ValueType::table(s.frame)));
  s.widget = b.class_table("Widget", widget);
  model::TableInfo fresh;
  // `size` has the type that Frame declares and `other` is unknown to Frame, so once this table
  // becomes a Frame the first should go and the second should stay.
  fresh.fields.insert_or_assign("size", testing::constant_field(b, ValueType::number()));
  fresh.fields.insert_or_assign("other", testing::constant_field(b, ValueType::string()));
  s.fresh = b.table(fresh);
  // This table ends up under two fields of the instance, and Widget declares just one of them,
  // `shared_a`.
  s.shared = b.table();
  model::TableInfo instance;
  instance.name = "Widget";
  instance.parents = {s.widget};
  // The fields cover one outcome apiece: `n` matches the class type and goes, `extra` is unknown
  // to the class and stays, `fn` stays because it holds a function, and `loose` stays because
  // number says more than the declared any.
  instance.fields.insert_or_assign("n", testing::constant_field(b, ValueType::number()));
  instance.fields.insert_or_assign("extra", testing::constant_field(b, ValueType::string()));
  instance.fields.insert_or_assign("fn", valued(b, Expr::FunctionLiteral{b.function()}));
  instance.fields.insert_or_assign("loose", testing::constant_field(b, ValueType::number()));
  instance.fields.insert_or_assign("opt", testing::constant_field(b, ValueType::table(s.fresh)));
  instance.fields.insert_or_assign("shared_a", testing::constant_field(b, ValueType::table(s.shared)));
  instance.fields.insert_or_assign("shared_b", testing::constant_field(b, ValueType::table(s.shared)));
  s.instance = b.table(instance);
  // One field that will be removed and one that will stay get a location, so the test can see that
  // a location leaves together with its field.
  model::StringMap<core::ExternalLocation> located;
  located["n"] = core::ExternalLocation{"w.lua", 1, 2, 0, 0, std::nullopt};
  located["extra"] = core::ExternalLocation{"w.lua", 3, 4, 0, 0, std::nullopt};
  model::IdMap<TableIndex, model::StringMap<core::ExternalLocation>> locations;
  locations.emplace(s.instance, located);
  b.fields().field_locations = FieldLocations::from_map(std::move(locations));
  return s;
}

// `first` is the position of the first table to work on: 0 takes in the whole store, while the
// table count taken beforehand leaves just the tables pushed after it.
void normalize(PreResolvedGlobals& store, std::uint64_t first) {
  normalize_instance_tables(store.tables, store.exprs, store.declared_class_fields, store.field_locations, first);
}

TEST(InstanceTables, InstancesLoseWhatTheirClassAnswersAndFreshTablesBecomeInstances) {
  Scene s = scene();
  StorePair pair = run_on_both(s.b, [](PreResolvedGlobals& store) { normalize(store, 0); });
  const PreResolvedGlobals& store = pair.sole;
  const model::TableInfo& instance = store.tables.get(s.instance.position());
  // The instance listed Widget alone; Base comes from Widget's own parents and follows it, so
  // nearer classes are listed first.
  EXPECT_EQ(instance.parents, (std::vector<TableIndex>{s.widget, s.base}));
  EXPECT_FALSE(instance.fields.contains("n"));
  EXPECT_TRUE(instance.fields.contains("extra"));
  EXPECT_TRUE(instance.fields.contains("fn"));
  EXPECT_TRUE(instance.fields.contains("loose"));
  EXPECT_FALSE(instance.fields.contains("shared_a"));
  EXPECT_TRUE(instance.fields.contains("shared_b"));
  const auto* located = store.field_locations.get(s.instance);
  EXPECT_FALSE(located->contains("n"));
  EXPECT_TRUE(located->contains("extra"));

  ASSERT_TRUE(instance.fields.contains("opt"));
  // The declared type Frame-or-nil keeps its shape and only the Frame member is swapped: {Frame,
  // nil} becomes {fresh, nil}. Dropping the nil member would lose that the class lets the field be
  // absent.
  EXPECT_EQ(instance.fields.find("opt")->ty, ValueType::union_of({ValueType::table(s.fresh), ValueType::nil()}));
  const model::TableInfo& fresh = store.tables.get(s.fresh.position());
  EXPECT_EQ(fresh.name, "Frame");
  EXPECT_EQ(fresh.parents, std::vector<TableIndex>{s.frame});
  EXPECT_FALSE(fresh.fields.contains("size"));
  EXPECT_TRUE(fresh.fields.contains("other"));
}

TEST(InstanceTables, TablesBeforeTheFirstAreNeitherNormalisedNorCounted) {
  Scene s = scene();
  // With the table count as the start, no existing position is in range, so this call must do
  // nothing at all.
  const std::uint64_t stub_tables = s.b.build_value().tables.len();
  StorePair pair = run_on_both(s.b, [&](PreResolvedGlobals& store) { normalize(store, stub_tables); });
  // Comparing contents would not notice a table that was copied into the layer and left equal, so
  // the copy count is checked as well.
  EXPECT_EQ(pair.layer.tables.copy_count(), 0u);
  EXPECT_EQ(pair.layer.tables.to_list(), s.b.build_value().tables.to_list());
}

TEST(InstanceTables, AnInstanceOfAnInstanceFlattensOnce) {
  Scene s = scene();
  model::TableInfo twice;
  twice.name = "Widget";
  twice.parents = {s.instance};
  // The inner instance is given an already flattened list. The outer one reaches Base both through
  // that list and through Widget, yet the expected result names it once.
  s.b.table_at(s.instance).parents = {s.widget, s.base};
  const TableIndex outer = s.b.table(twice);
  PreResolvedGlobals store = s.b.build_value();
  normalize(store, 0);
  EXPECT_EQ(store.tables.get(outer.position()).parents, (std::vector<TableIndex>{s.instance, s.widget, s.base}));
}

// Over a clone whose own tables start at the base's end: a base table the layer copied still
// counts as a holder of the layer's anonymous table, so that table stays unconverted.
TEST(InstanceTables, CopiedBaseTablesCountAsHoldersOverAClone) {
  struct Case {
    const char* name;
    bool base_copy_holds_table;
    bool converted;
  };
  const Case cases[] = {{"only the instance holds it", false, true}, {"a copied base table holds it too", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s = scene();
    // The layer starts as a copy of this store, and the last check of the loop builds the scene
    // again to prove that no write to the layer reached the base.
    const PreResolvedGlobals base = s.b.build_value();
    PreResolvedGlobals layer = base;
    // Taken before the two pushes, so `own` and the instance are the tables in range, while
    // Scene's tables, `shared` among them, lie before it.
    const std::uint64_t first = layer.tables.len();
    const TableIndex own = push_table(layer.tables, {});
    model::FieldInfo opt;
    opt.value_expr = push_constant(layer.exprs, ValueType::table(own));
    model::TableInfo instance;
    instance.name = "Widget";
    instance.parents = {s.widget};
    instance.fields.insert_or_assign("opt", opt);
    const TableIndex instance_id = push_table(layer.tables, std::move(instance));
    // The holder added here sits below `first`, so it is not normalised itself, but it raises the
    // holders of `own` from one to two, and that is enough to block the conversion.
    if (c.base_copy_holds_table) layer.tables.get_mut(s.shared.position()).fields.insert_or_assign("held", opt);

    normalize(layer, first);
    // The name is optional, so comparing it with an optional makes an unnamed table count as not
    // converted instead of needing a separate check.
    EXPECT_EQ(layer.tables.get(own.position()).name == std::optional<std::string>("Frame"), c.converted);
    // Both outcomes follow from the conversion: a converted table keeps `opt` on the instance, as
    // it says more than the class does, while an unconverted one leaves the field to the class and
    // it is removed.
    EXPECT_EQ(layer.tables.get(instance_id.position()).fields.contains("opt"), c.converted);
    EXPECT_EQ(base.tables.to_list(), s.b.build_value().tables.to_list());
  }
}

}  // namespace
}  // namespace orvane::engine::pre_globals
