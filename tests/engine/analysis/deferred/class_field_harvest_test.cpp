// Attaching written members to class types, settling written types, and recording members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/deferred/class_field_harvest.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using core::TypeKind;
using core::ValueType;
using analysis::testing::TestStoreBuilder;

// Gives a write a one-character span in a fixed file, with the name span equal to the whole span.
// Tests can then tell two writes apart by `start` alone.
core::ExternalLocation at(std::uint32_t start) {
  core::ExternalLocation location;
  location.path = "b.lua";
  location.start = location.name_start = start;
  location.end = location.name_end = start + 1;
  return location;
}

// Records the writes in the order given, the nth at offset n counting from 0, so the third entry
// of a list gets `start` 2. A name may appear more than once: each entry makes its own call, which
// is how a member written twice is set up.
MemberMap members_of(std::vector<std::pair<std::string, ValueType>> writes) {
  MemberMap members;
  std::uint32_t offset = 0;
  for (auto& [name, type] : writes) record_nested_write(members, name, std::move(type), at(offset++));
  return members;
}

// Keeps the shape's field order, so comparing against a vector checks the order as well as the set
// of names. The argument has to be a table shape, which is why some callers assert the kind first.
std::vector<std::string> shape_names(const ValueType& shape) {
  std::vector<std::string> names;
  for (const auto& f : shape.table_shape().fields) names.push_back(f.name);
  return names;
}

// A two-level class chain: `Thing` declares `own` and inherits `inherited` from `Base`. The parent
// has to be added first because the child stores its index, and the store is built last so that it
// holds both tables.
struct ThingStore {
  TestStoreBuilder builder;
  TableIndex base;
  TableIndex cls;
  StoreRef store;
  ThingStore() {
    TableInfo parent;
    parent.fields.try_emplace("inherited", FieldInfo{});
    base = builder.class_table("Base", parent);
    TableInfo child;
    child.fields.try_emplace("own", FieldInfo{});
    child.parents.push_back(base);
    cls = builder.class_table("Thing", child);
    store = builder.build();
  }
};

// With an empty member map the type comes back equal to the input, even for a bare table, which a
// non-empty map would turn into a table shape.
TEST(ClassFieldHarvest, NoMembersLeaveEveryTypeUnchanged) {
  const ThingStore s;
  for (const ValueType& type : {ValueType::table(s.cls), ValueType::table(), ValueType::number(),
                                ValueType::union_of({ValueType::table(s.cls), ValueType::nil()})})
    EXPECT_TRUE(harvest_class_fields({}, type, *s.store, nullptr).eq(type)) << to_debug_string(type);
}

// Three members are written but just `extra` may be attached: `own` is on `Thing` itself and
// `inherited` is found through its parent. The class stays the first member of the intersection,
// with the new fields in a shape beside it.
TEST(ClassFieldHarvest, AClassGainsTheMembersItAndItsParentsDoNotDeclare) {
  const ThingStore s;
  const ValueType result = harvest_class_fields(
      members_of({{"own", ValueType::string()}, {"inherited", ValueType::string()}, {"extra", ValueType::number()}}),
      ValueType::table(s.cls), *s.store, nullptr);
  ASSERT_TRUE(result.is(TypeKind::Intersection)) << to_debug_string(result);
  // An assertion rather than an expectation, since the next lines index both members.
  ASSERT_EQ(result.members().size(), 2u);
  EXPECT_TRUE(result.members()[0].eq(ValueType::table(s.cls)));
  EXPECT_EQ(shape_names(result.members()[1]), std::vector<std::string>{"extra"});
  // The first write's location becomes the field's definition.
  ASSERT_EQ(result.members()[1].table_shape().field_defs.size(), 1u);
  // `extra` is the third write of the list, at offsets 0, 1 and 2, hence 2.
  EXPECT_EQ(result.members()[1].table_shape().field_defs[0].location.start, 2u);

  // When every written member is already declared, the class comes back as it was, not intersected
  // with an empty shape.
  const ValueType declared = harvest_class_fields(members_of({{"own", ValueType::string()}}), ValueType::table(s.cls),
                                                  *s.store, nullptr);
  EXPECT_TRUE(declared.eq(ValueType::table(s.cls)));
}

// The members go onto the class inside the union, so the result is (class & shape) | nil and the
// nil is kept.
TEST(ClassFieldHarvest, AnOptionalClassGetsItsMembersInsideTheNil) {
  const ThingStore s;
  const ValueType optional = ValueType::union_of({ValueType::table(s.cls), ValueType::nil()});
  const ValueType result = harvest_class_fields(members_of({{"extra", ValueType::number()}}), optional, *s.store, nullptr);
  ASSERT_TRUE(result.is(TypeKind::Union)) << to_debug_string(result);
  bool has_nil = false, has_extended = false;
  // Looks for the two kinds wherever they stand, so the test doesn't depend on the order in which
  // the union keeps its members.
  for (const ValueType& m : result.members()) {
    has_nil |= m.is(TypeKind::Nil);
    has_extended |= m.is(TypeKind::Intersection);
  }
  EXPECT_TRUE(has_nil && has_extended) << to_debug_string(result);

  // Two non-nil members: nothing to choose, so unchanged.
  const ValueType two = ValueType::union_of({ValueType::table(s.cls), ValueType::string(), ValueType::nil()});
  EXPECT_TRUE(harvest_class_fields(members_of({{"extra", ValueType::number()}}), two, *s.store, nullptr).eq(two));
}

// A record shape is extended in place instead of becoming an intersection. `a` is written as a
// string but the shape already has it as a number, so only `b` is added, after the existing field,
// and the closed flag is cleared.
TEST(ClassFieldHarvest, RecordShapesGainMissingMembersAndOpen) {
  const StoreRef store = TestStoreBuilder().build();
  core::TableShape closed = core::TableShape::create({{"a", ValueType::number()}}, {});
  closed.closed = true;
  const ValueType result = harvest_class_fields(members_of({{"a", ValueType::string()}, {"b", ValueType::boolean()}}),
                                                ValueType::table_shape(closed), *store, nullptr);
  ASSERT_TRUE(result.is(TypeKind::TableShape));
  EXPECT_EQ(shape_names(result), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(result.table_shape().fields[0].type.eq(ValueType::number()));  // the shape's own field wins
  EXPECT_FALSE(result.table_shape().closed);

  // A bare table has no fields to keep, so it turns into a shape holding just the written members.
  const ValueType bare = harvest_class_fields(members_of({{"b", ValueType::boolean()}}), ValueType::table(), *store, nullptr);
  ASSERT_TRUE(bare.is(TypeKind::TableShape));
  EXPECT_EQ(shape_names(bare), std::vector<std::string>{"b"});

  // A map shape and a function are not record shapes.
  const ValueType map = ValueType::table_shape(core::TableShape::with_value_type({}, std::nullopt, ValueType::number()));
  // The map has a value type for its entries and no named fields, and it must come back without a
  // `b` field.
  EXPECT_TRUE(harvest_class_fields(members_of({{"b", ValueType::boolean()}}), map, *store, nullptr).eq(map));
}

// The writes of `m` are number, number, string at offsets 0, 1 and 2. The repeated number is
// stored once, leaving two types, the location stays that of the first write, and the harvested
// field gets the union of both types.
TEST(ClassFieldHarvest, MembersWrittenTwiceKeepOneTypeEachAndUnite) {
  MemberMap members = members_of({{"m", ValueType::number()}, {"m", ValueType::number()}, {"m", ValueType::string()}});
  // Checked before the harvest, which takes the map by move.
  ASSERT_EQ(members.at("m").types.size(), 2u);
  EXPECT_EQ(members.at("m").location.start, 0u);
  const StoreRef store = TestStoreBuilder().build();
  const ValueType result = harvest_class_fields(std::move(members), ValueType::table(), *store, nullptr);
  EXPECT_TRUE(result.table_shape().fields[0].type.eq(ValueType::union_of({ValueType::number(), ValueType::string()})));
}

// Nil is dropped even against a table reference. An `any` is dropped when the reference is `any`
// too, but becomes a bare table when the reference is a table. A concrete type such as string
// passes through whatever the table.
TEST(ClassFieldHarvest, SettlingDropsNilAndAnyUnlessTheReferenceIsATable) {
  // No store is involved in settling, so the index needn't name an existing table; it only makes
  // the reference a table type.
  const ValueType table = ValueType::table(TableIndex(3));
  EXPECT_EQ(settle_harvested_type(table, ValueType::nil()), std::nullopt);
  EXPECT_EQ(settle_harvested_type(ValueType::any(), ValueType::any()), std::nullopt);
  EXPECT_EQ(settle_harvested_type(table, ValueType::any()), ValueType::table());
  EXPECT_EQ(settle_harvested_type(table, ValueType::string()), ValueType::string());
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
