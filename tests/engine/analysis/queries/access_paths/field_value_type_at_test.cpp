// The type a field shows where one assignment writes it.
#include <gtest/gtest.h>

#include <string>

#include "core/type_builders.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/access_paths/field_types_at.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using core::ValueType;
using testing::analyze_snippet;
using testing::QuerySnippet;
using testing::TestStoreBuilder;

// A store class Frame with a global holding one, and a store table Plain that is no class.
StoreRef frame_store() {
  // Built on the first call and shared afterwards, so the analysed snippets and the expected type
  // refer to the same store and its table numbers agree.
  static const StoreRef store = [] {
    TestStoreBuilder b;
    const TableIndex frame = b.class_table("Frame");
    // Plain is made by the same call but does not get this flag, and that difference is what the
    // "no store class" row tests.
    b.table_at(frame).is_class = true;
    b.global("TheFrame", {ValueType::table(frame)});
    b.global("ThePlain", {ValueType::table(b.class_table("Plain"))});
    return b.build();
  }();
  return store;
}

TEST(FieldValueTypeAt, WrittenValueMergedIntoTheStoreClass) {
  const std::string mine = "local Mine = {}\n";
  struct Case {
    const char* name;
    std::string snippet;
    const char* field;
    bool typed;
  };
  // `<|>` marks the offset asked about. A type comes back just for the start of the written name,
  // and a second write or an annotation on the field takes it away.
  const Case cases[] = {
      {"a store class written once", mine + "Mine.<|>f = TheFrame\n", "f", true},
      {"just past the name", mine + "Mine.f<|> = TheFrame\n", "f", false},
      {"written twice", mine + "Mine.<|>f = TheFrame\nMine.f = TheFrame\n", "f", false},
      {"declared by annotation and written",
       "---@class Mine\n---@field f Frame\nlocal Mine = {}\nMine.<|>f = TheFrame\n", "f", false},
      {"no store class", mine + "Mine.<|>p = ThePlain\n", "p", false},
      {"no write at the offset", mine + "Mine.f = TheFrame\nlocal x = Mine.<|>f\n", "f", false},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(c.snippet, frame_store());
    // Scope 0 is the file's root scope, where `Mine` is declared; the type of its last version
    // leads to the table that owns the field.
    const SymbolIndex mine_symbol = s.file.scope(ScopeIndex(0)).symbols.at(model::SymbolName::name(std::string("Mine")));
    const std::optional<TableIndex> mine = s.file.last_version(mine_symbol).resolved->table_index();
    ASSERT_TRUE(mine) << c.name;
    const FieldInfo* field = find_field(s.file, *mine, c.field);
    // Rows that expect no type must find the field too, so that the empty answer comes from the
    // query and not from a failed lookup.
    ASSERT_TRUE(field) << c.name;
    const std::optional<ValueType> type = field_value_type_at(s.file, s.offset, *field);
    if (!c.typed) {
      EXPECT_FALSE(type) << c.name;
      continue;
    }
    ASSERT_TRUE(type) << c.name;
    EXPECT_EQ(*type, ValueType::table(frame_store()->classes.at("Frame"))) << c.name;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
