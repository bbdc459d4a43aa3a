// Combining writer types: de-duplication and the merge of plain records from several writers.
#include "engine/analysis/deferred/writer_type_combination.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis/support/printers.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using Types = std::vector<ValueType>;

core::TableShapeFieldDef def(std::string name, std::string path) {
  core::TableShapeFieldDef d;
  d.name = std::move(name);
  d.location.path = std::move(path);
  return d;
}

ValueType record(std::vector<core::TableShapeField> fields, std::vector<core::TableShapeFieldDef> defs = {}) {
  return ValueType::table_shape(core::TableShape::create(std::move(fields), std::move(defs)));
}

ValueType indexed() {
  return ValueType::table_shape(core::TableShape::with_value_type({}, ValueType::string(), ValueType::number()));
}

TEST(CombineWriterTypesTest, WithoutMerge) {
  const ValueType rec = record({{"a", ValueType::number()}});
  struct Case {
    std::string name;
    std::vector<Types> writers;
    Types want;
  };
  const std::vector<Case> cases{
      {"empty input", {}, {}},
      {"writers without types", {{}, {}}, {}},
      {"one record is not enough", {{rec}, {ValueType::string()}}, {rec, ValueType::string()}},
      {"first-seen order without duplicates",
       {{ValueType::string(), ValueType::number()}, {ValueType::number(), indexed(), ValueType::string()}},
       {ValueType::string(), ValueType::number(), indexed()}},
      // Two records from one writer (two branches) turn the merge off for every writer.
      {"a writer with two records",
       {{rec, record({{"b", ValueType::string()}})}, {record({{"c", ValueType::boolean()}})}},
       {rec, record({{"b", ValueType::string()}}), record({{"c", ValueType::boolean()}})}},
  };
  for (const Case& c : cases) EXPECT_EQ(combine_writer_types(c.writers), c.want) << c.name;
}

TEST(CombineWriterTypesTest, MergesPlainRecordsOfSeveralWriters) {
  const std::vector<Types> writers{
      {ValueType::string(), record({{"b", ValueType::boolean()}, {"a", ValueType::number()}}, {def("a", "first.lua")})},
      {record({{"a", ValueType::number()}, {"c", ValueType::nil()}}, {def("a", "second.lua"), def("c", "second.lua")}),
       indexed()},
      {record({{"a", ValueType::string()}})},
  };
  const Types got = combine_writer_types(writers);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], ValueType::string());
  EXPECT_EQ(got[2], indexed());
  // The merged record stands where the first record stood, before the indexed shape.
  ASSERT_TRUE(got[1].is(core::TypeKind::TableShape));
  const core::TableShape& merged = got[1].table_shape();
  ASSERT_EQ(merged.fields.size(), 3u);
  // `a` is set by all three: no nil added, duplicates folded.
  EXPECT_EQ(merged.fields[0].name, "a");
  EXPECT_EQ(merged.fields[0].type, ValueType::union_of({ValueType::number(), ValueType::string()}));
  // `b` only by the first: it may be missing.
  EXPECT_EQ(merged.fields[1].name, "b");
  EXPECT_EQ(merged.fields[1].type, ValueType::union_of({ValueType::boolean(), ValueType::nil()}));
  // `c` is nil already: no second nil.
  EXPECT_EQ(merged.fields[2].name, "c");
  EXPECT_EQ(merged.fields[2].type, ValueType::nil());
  EXPECT_FALSE(merged.value_type);
  EXPECT_FALSE(merged.key_type);
  ASSERT_EQ(merged.field_defs.size(), 2u);
  EXPECT_EQ(merged.field_defs[0].name, "a");
  EXPECT_EQ(merged.field_defs[0].location.path, "first.lua");
  EXPECT_EQ(merged.field_defs[1].name, "c");
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
