// Strict answers, merging an answer's fields into a table shape and the informative value test.
#include "engine/analysis/deferred/answer_filters.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using analysis::testing::TestStoreBuilder;

// The value type is set after creation, and leaving it out gives a shape that knows its named
// fields but says nothing about other values.
ValueType shape_of(std::vector<core::TableShapeField> fields, std::optional<ValueType> value = std::nullopt) {
  core::TableShape s = core::TableShape::create(std::move(fields), {});
  s.value_type = std::move(value);
  return ValueType::table_shape(std::move(s));
}

TEST(UsableAnswerTest, StrictRefusesBareTables) {
  // The bare table is one member beside nil, so the refusal has to look inside a union and not
  // just at the type as a whole.
  const ValueType with_bare = ValueType::union_of({ValueType::table(), ValueType::nil()});
  EXPECT_EQ(usable_answer(std::nullopt, true), std::nullopt);
  EXPECT_EQ(usable_answer(with_bare, true), std::nullopt);
  EXPECT_EQ(usable_answer(with_bare, false), with_bare);
  // A table with an index is not bare, so strict mode lets it through. No store is passed, so the
  // index need not lead to a real table.
  const ValueType known = ValueType::table(TableIndex::global(2));
  EXPECT_EQ(usable_answer(known, true), known);
}

TEST(TypeWithTableFieldsTest, AddsNewFieldsAndUnitesSharedOnes) {
  // Field b is on both sides: number here, string in the answer. The merge gives a: string, b:
  // number or string, d: string, in name order, while the boolean value type comes from this side.
  const ValueType current = shape_of({{"b", ValueType::number()}, {"d", ValueType::string()}}, ValueType::boolean());
  const ValueType answer = shape_of({{"a", ValueType::string()}, {"b", ValueType::string()}});
  const ValueType merged = type_with_table_fields(answer, current);
  ASSERT_TRUE(merged.is(core::TypeKind::TableShape));
  const core::TableShape& shape = merged.table_shape();
  ASSERT_EQ(shape.fields.size(), 3u);
  EXPECT_EQ(shape.fields[0].name, "a");
  EXPECT_EQ(shape.fields[1].name, "b");
  // The current type stands before the answer's in the expected union.
  EXPECT_EQ(shape.fields[1].type, ValueType::union_of({ValueType::number(), ValueType::string()}));
  EXPECT_EQ(shape.fields[2].name, "d");
  // The current shape's other parts stay.
  EXPECT_EQ(shape.value_type, ValueType::boolean());
  // Nothing to merge, or nothing to merge into.
  EXPECT_EQ(type_with_table_fields(ValueType::number(), current), current);
  // A bare table has no field list to extend, so it comes back unchanged.
  EXPECT_EQ(type_with_table_fields(answer, ValueType::table()), ValueType::table());
}

TEST(TableValueIsInformativeTest, ShapesAndStoreTables) {
  TestStoreBuilder builder;
  // Each call adds a table to the builder, so all of them have to run before the store is built
  // below.
  auto valued = [&](std::optional<ValueType> value) {
    TableInfo t;
    t.value_type = std::move(value);
    return ValueType::table(builder.table(t));
  };
  const ValueType string_valued = valued(ValueType::string());
  const ValueType any_valued = valued(ValueType::any());
  // This case needs a union that still has any among its members, next to the string that alone
  // would be informative.
  const ValueType union_with_any = valued(ValueType::union_unchecked({ValueType::string(), ValueType::any()}));
  const ValueType unvalued = valued(std::nullopt);
  const StoreRef store = builder.build();
  struct Case {
    std::string name;
    ValueType type;
    bool want;
  };
  // One any inside the value type is enough for a no, even inside an intersection within a union.
  // Tables without a value type, an index beyond the store and a file's own table index also give
  // no.
  const std::vector<Case> cases{
      {"shape with string values", shape_of({}, ValueType::string()), true},
      {"shape with any values", shape_of({}, ValueType::any()), false},
      {"shape with a member holding any",
       shape_of({}, ValueType::union_unchecked({ValueType::number(),
                                                ValueType::intersection({ValueType::any(), ValueType::string()})})),
       false},
      {"shape without value type", shape_of({{"a", ValueType::number()}}), false},
      {"store table with string values", string_valued, true},
      {"store table with any values", any_valued, false},
      {"store table with a union holding any", union_with_any, false},
      {"store table without values", unvalued, false},
      {"store id past the store", ValueType::table(TableIndex::global(10'000)), false},
      {"file table", ValueType::table(TableIndex(0)), false},
      {"bare table", ValueType::table(), false},
      {"number", ValueType::number(), false},
  };
  // Both functions must give the same answer for each row, so a change to one that is not made to
  // the other fails here.
  for (const Case& c : cases) {
    EXPECT_EQ(table_value_is_informative(*store, c.type), c.want) << c.name;
    EXPECT_EQ(global_table_declared_type_check(*store, c.type), c.want) << c.name;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
