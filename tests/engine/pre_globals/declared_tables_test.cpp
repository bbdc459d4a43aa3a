// Declared tables of the stub store: table globals, the add-on namespace table, member roots
// and the globals that hold class tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declared_tables_run.hpp"

namespace orvane::engine::pre_globals {
namespace {

using core::ValueType;
using testing::declare_class;
using testing::from_file;
using testing::run_declared_tables;
using testing::table_global;
using testing::with_type;
using testing::value_global;

TEST(DeclaredTables, EmptyInputCreatesNothing) {
  const testing::DeclaredRun run = run_declared_tables({});
  EXPECT_EQ(run.store().tables.len(), 0u);
  EXPECT_FALSE(run.store().addon_table_idx);
  EXPECT_TRUE(run.builder.global_tables.empty());
  EXPECT_TRUE(run.store().classes.empty());
}

TEST(DeclaredTables, TableGlobalsOwnOneTableAndClassNamesBecomeClassGlobals) {
  annotations::ExternalGlobal instance = with_type(table_global("WidgetAlias"), "Widget");
  const std::vector<annotations::ExternalGlobal> globals = {
      from_file(table_global("Widget"), "widget.lua", 3, 9),
      instance,
      from_file(with_type(table_global("Api"), "number"), "api.lua", 10, 20),
      from_file(with_type(table_global("Api"), "string"), "other.lua", 30, 40),
  };
  const testing::DeclaredRun run = run_declared_tables(globals, {declare_class("Widget")});
  const TableIndex widget = run.class_id("Widget");

  // A class name gets no table of its own; a table typed as the class is another name of it.
  EXPECT_FALSE(run.builder.global_tables.contains("Widget"));
  EXPECT_EQ(run.class_id("WidgetAlias"), widget);
  EXPECT_TRUE(run.builder.class_globals.contains("Widget"));
  EXPECT_TRUE(run.builder.class_globals.contains("WidgetAlias"));
  const core::ExternalLocation& at = run.builder.global_locations.at("Widget");
  EXPECT_EQ(at.path, "widget.lua");
  EXPECT_EQ(at.start, 3u);
  EXPECT_EQ(at.name_start, 0u);
  EXPECT_EQ(at.name_end, 0u);
  EXPECT_FALSE(run.builder.global_locations.contains("WidgetAlias"));

  // The first table global of a name owns the table, its type and its location.
  EXPECT_EQ(run.builder.global_tables.size(), 1u);
  EXPECT_EQ(run.table(run.global_id("Api")).name, std::nullopt);
  EXPECT_EQ(run.builder.global_declared_types.at("Api"), ValueType::number());
  EXPECT_EQ(run.builder.global_locations.at("Api").path, "api.lua");
  EXPECT_FALSE(run.builder.class_globals.contains("Api"));
  // The class table, and one table for Api.
  EXPECT_EQ(run.store().tables.len(), 2u);
}

TEST(DeclaredTables, ManyGlobalsOfOneNameKeepTheFirst) {
  std::vector<annotations::ExternalGlobal> globals;
  globals.reserve(10000);
  for (int i = 0; i < 10000; ++i)
    globals.push_back(from_file(with_type(table_global("Same"), i == 0 ? "Nope" : i % 2 ? "number" : "string"),
                                "f" + std::to_string(i) + ".lua", 1, 2));
  const testing::DeclaredRun run = run_declared_tables(globals);
  EXPECT_EQ(run.store().tables.len(), 1u);
  // Only the first table global records its type, and it does not convert.
  EXPECT_FALSE(run.builder.global_declared_types.contains("Same"));
  EXPECT_EQ(run.builder.global_locations.at("Same").path, "f0.lua");
}

TEST(DeclaredTables, DeclaredValueTypesKeepTheFirstThatConverts) {
  annotations::ExternalGlobal class_typed = with_type(value_global("Count", testing::number_value("1")), "string");
  class_typed.type_from_class = true;
  const std::vector<annotations::ExternalGlobal> globals = {
      with_type(value_global("Count", testing::number_value("1")), "Unknown"),
      class_typed,
      with_type(value_global("Count", testing::number_value("2")), "number"),
      with_type(value_global("Count", testing::number_value("3")), "string"),
      value_global("Untyped", testing::number_value("4")),
  };
  const testing::DeclaredRun run = run_declared_tables(globals);
  EXPECT_EQ(run.builder.global_declared_types.at("Count"), ValueType::number());
  EXPECT_FALSE(run.builder.global_declared_types.contains("Untyped"));
}

TEST(DeclaredTables, AddonNamespaceAlwaysGetsAFreshTable) {
  const std::vector<annotations::ExternalGlobal> cases[] = {
      {table_global("__addon_ns__"), testing::method_of("__addon_ns__", {}, "Init")},
      {value_global("Other", testing::call_value()), testing::method_of("__addon_ns__", {"Sub"}, "Run")},
  };
  for (const auto& globals : cases) {
    const testing::DeclaredRun run = run_declared_tables(globals);
    ASSERT_TRUE(run.store().addon_table_idx);
    EXPECT_EQ(run.global_id("__addon_ns__"), *run.store().addon_table_idx);
    EXPECT_FALSE(run.store().classes.contains("__addon_ns__"));
  }
  // A table global of that name got a table first; the namespace's is the later one.
  const testing::DeclaredRun run = run_declared_tables(cases[0]);
  EXPECT_EQ(run.store().addon_table_idx->position(), 1u);
  EXPECT_TRUE(run.function(*run.store().addon_table_idx, "Init"));
}

TEST(DeclaredTables, MemberRootsAndValueGlobalsOfClasses) {
  auto class_typed_call = [](std::string name, std::string_view class_name) {
    annotations::ExternalGlobal g = with_type(value_global(std::move(name), testing::call_value()), class_name);
    g.type_from_class = true;
    return g;
  };
  const std::vector<annotations::ExternalGlobal> globals = {
      testing::method_of("Lib", {"a", "b"}, "Run"),
      testing::field_member("Lib", {}, "version", testing::number_value("1")),
      testing::field_member("Api", {}, "flag", annotations::FieldValueKind(annotations::value_kind::Boolean{})),
      table_global("Api"),
      class_typed_call("Frame", "Frame"),
      class_typed_call("Button", "Frame"),
      value_global("Check", testing::string_value("\"c\"")),
  };
  const testing::DeclaredRun run =
      run_declared_tables(globals, {declare_class("Frame"), declare_class("Button"), declare_class("Check")});
  // An undeclared root gets one named table that every member of it shares; the path of a
  // function below it is not walked.
  const TableIndex lib = run.class_id("Lib");
  EXPECT_EQ(run.table(lib).name, "Lib");
  EXPECT_TRUE(run.function(lib, "Run"));
  EXPECT_FALSE(run.field(lib, "a"));
  EXPECT_TRUE(run.field(lib, "version"));
  // A root that is a table global is not a class.
  EXPECT_FALSE(run.store().classes.contains("Api"));
  // Value globals named like a class hold it, unless their declared type names another class.
  EXPECT_TRUE(run.builder.class_globals.contains("Frame"));
  EXPECT_FALSE(run.builder.class_globals.contains("Button"));
  EXPECT_TRUE(run.builder.class_globals.contains("Check"));
}

TEST(DeclaredTables, HundredSegmentPaths) {
  std::vector<std::string> deep;
  for (int i = 0; i < 100; ++i) deep.push_back("s" + std::to_string(i));
  const std::vector<annotations::ExternalGlobal> globals = {
      table_global("Deep"),
      from_file(testing::method_of("Deep", deep, "Run"), "deep.lua"),
      from_file(testing::method_of("Deep", deep, "Run"), "deep.lua"),
      testing::field_member("Deep", deep, "value", testing::number_value("1")),
      testing::member_write("Deep", deep, "written"),
  };
  const testing::DeclaredRun run = run_declared_tables(globals);
  const std::optional<TableIndex> end = run.walk(run.global_id("Deep"), deep);
  ASSERT_TRUE(end);
  EXPECT_EQ(run.store().tables.len(), 101u);
  EXPECT_EQ(run.store().functions.len(), 1u);
  const std::string qualified = run.store().qualified_function_names.at(*run.function(*end, "Run"));
  EXPECT_TRUE(qualified.starts_with("Deep.s0.s1."));
  EXPECT_TRUE(qualified.ends_with(".s99:Run"));
  EXPECT_EQ(run.value(*end, "value"), ValueType::number());
  EXPECT_EQ(run.value(*end, "written"), ValueType::any());
}

}  // namespace
}  // namespace orvane::engine::pre_globals
