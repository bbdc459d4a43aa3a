// Field-harvest normalization: untyped writes hand bare tables over to the declared type.
#include "engine/analysis/deferred/field_harvest_normalization.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using analysis::testing::TestStoreBuilder;

TEST(NormalizeFieldHarvestTest, TypesAfterAnUntypedWrite) {
  TestStoreBuilder builder;
  TableInfo keyed;
  // The value type is what makes this table known. A bare table, as made below, carries no table
  // index and so says nothing about its contents.
  keyed.value_type = ValueType::string();
  const ValueType known = ValueType::table(builder.table(keyed));
  const StoreRef store = builder.build();
  const ValueType bare = ValueType::table();

  struct Case {
    std::string name;
    std::vector<ValueType> types;
    std::optional<ValueType> declared;
    std::vector<ValueType> want;
  };
  // Bare tables are dropped first. If a known table is left, the rest stays as it is. Otherwise a
  // declared type that says something replaces the whole list: [table, number] with declared
  // string becomes [string], while with declared nil it becomes [number].
  const std::vector<Case> cases{
      {"declared replaces what is left", {bare, ValueType::number()}, ValueType::string(), {ValueType::string()}},
      {"no declared type", {bare}, std::nullopt, {}},
      {"a known table wins over the declaration", {bare, known}, ValueType::string(), {known}},
      {"a known table inside a union", {ValueType::union_of({known, ValueType::nil()})}, ValueType::string(),
       {ValueType::union_of({known, ValueType::nil()})}},
      {"declared nil says nothing", {bare, ValueType::number()}, ValueType::nil(), {ValueType::number()}},
      {"declared any says nothing", {bare, ValueType::number()}, ValueType::any(), {ValueType::number()}},
      {"declared empty union says nothing", {bare}, ValueType::empty_union(), {}},
  };
  for (const Case& c : cases) {
    FieldHarvest h;
    h.types = c.types;
    h.declared = c.declared;
    // The flag that switches normalization on. The next test leaves it at 0.
    h.has_untyped_write = 1;
    h.indexed_value_types = {ValueType::boolean()};
    h.nested_fields["m"].types = {ValueType::number()};
    h.drop_nil = 1;
    const FieldHarvest out = normalize_field_harvest(*store, h);
    EXPECT_EQ(out.types, c.want) << c.name;
    // Everything else is carried over unchanged.
    FieldHarvest rest = out;
    // With the one list that may change put back, the copy has to equal the input. A change to any
    // other compared member would show here.
    rest.types = h.types;
    EXPECT_EQ(rest, h) << c.name;
  }
}

TEST(NormalizeFieldHarvestTest, WithoutAnUntypedWriteTheCopyIsEqual) {
  const StoreRef store = TestStoreBuilder().build();
  FieldHarvest h;
  // The bare table and the declared string would both take effect after an untyped write. Without
  // one, the list must come back as it was.
  h.types = {ValueType::table(), ValueType::number()};
  h.declared = ValueType::string();
  h.is_write = 1;
  EXPECT_EQ(normalize_field_harvest(*store, h), h);
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
