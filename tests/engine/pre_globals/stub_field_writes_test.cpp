// Field writes of the stub globals: which table receives a write without a value, and what
// the write leaves there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declared_tables_run.hpp"

namespace orvane::engine::pre_globals {
namespace {

using annotations::ExternalGlobal;
using core::ValueType;
using testing::declare_class;
using testing::entry;
using testing::from_file;
using testing::member_write;
using testing::run_declared_tables;
using testing::table_global;

TEST(StubFieldWrites, WritesLandOnTheReceivingTable) {
  const std::vector<ExternalGlobal> globals = {
      table_global("Widget"),
      table_global("Api", {entry("e", testing::number_value("1"))}),
      testing::value_global("Obj", testing::call_value()),
      from_file(member_write("Widget", {}, "w"), "w.lua", 3, 4),
      from_file(member_write("Api", {}, "e"), "e.lua", 8, 9),
      member_write("Obj", {}, "y"),
      member_write("Obj", {"x"}, "z"),
      member_write("Api", {}, "slot"),
      member_write("Api", {"slot"}, "inner"),
  };
  const testing::DeclaredRun run = run_declared_tables(globals, {declare_class("Widget")});
  const model::PreResolvedGlobals& store = run.store();
  const TableIndex widget = run.class_id("Widget");
  const TableIndex api = run.global_id("Api");

  // A class global's named table takes a write with an empty path.
  EXPECT_EQ(run.value(widget, "w"), ValueType::any());
  EXPECT_TRUE(run.field(widget, "w")->weak);
  EXPECT_EQ(store.field_locations.get(widget)->at("w").path, "w.lua");
  // An existing field is not changed; its location follows the write.
  EXPECT_EQ(run.value(api, "e"), ValueType::number());
  EXPECT_EQ(store.field_locations.get(api)->at("e").path, "e.lua");
  // An untyped call result gets a table of its own for its writes.
  const TableIndex obj = run.builder.global_name_ids.at("Obj");
  EXPECT_EQ(run.value(obj, "y"), ValueType::any());
  EXPECT_FALSE(run.field(obj, "x"));
  // A written field is open: a write below it gives it a table.
  const std::optional<TableIndex> slot = run.walk(api, {"slot"});
  ASSERT_TRUE(slot);
  EXPECT_EQ(run.value(*slot, "inner"), ValueType::any());
  const DeclaredFieldSet expected = {{widget, "w"}, {obj, "y"}, {api, "slot"}, {*slot, "inner"}};
  EXPECT_EQ(run.builder.reference_fields, expected);
}

TEST(StubFieldWrites, WritesNoTableReceivesChangeNothing) {
  const std::vector<ExternalGlobal> bare = {table_global("Api")};
  std::vector<ExternalGlobal> globals = bare;
  globals.push_back(member_write("Nobody", {}, "x"));
  globals.push_back(member_write("Api", {"missing"}, "x"));
  globals.push_back(testing::value_global("Typed", testing::call_value()));
  globals.back().edit_rare().types = {testing::type("number")};
  globals.push_back(member_write("Typed", {}, "x"));
  const testing::DeclaredRun before = run_declared_tables(bare);
  const testing::DeclaredRun after = run_declared_tables(globals);
  EXPECT_EQ(after.store().tables.to_list(), before.store().tables.to_list());
  EXPECT_EQ(after.store().exprs.to_list(), before.store().exprs.to_list());
  EXPECT_TRUE(after.builder.global_name_ids.empty());
  EXPECT_TRUE(after.builder.reference_fields.empty());
}

}  // namespace
}  // namespace orvane::engine::pre_globals
