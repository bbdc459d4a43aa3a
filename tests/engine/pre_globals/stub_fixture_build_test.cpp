// The stub-store build over our small stub files scanned with the real scans: the classes,
// the frozen store, and equal stored forms from two builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/pre_globals/blob/store_codec.hpp"
#include "engine/pre_globals/stub_store_builder.hpp"
#include "platform/binary/encoder.hpp"
#include "scanned_stubs.hpp"

namespace orvane::engine::pre_globals {
namespace {

using model::PreResolvedGlobals;

const testing::ScannedStubs& fixture_scan() {
  static const testing::ScannedStubs scanned =
      testing::scan_stub_folder(std::filesystem::path(ORVANE_FIXTURES_DIR) / "stubs");
  return scanned;
}

std::vector<std::uint8_t> record_bytes(const PreResolvedGlobals& store) {
  auto bytes = platform::binary::encode_record(
      [&](platform::binary::Encoder& e) { blob::Codec<PreResolvedGlobals>::write(e, store); });
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? bytes.value() : std::vector<std::uint8_t>{};
}

bool has_parent(const PreResolvedGlobals& store, std::string_view child, std::string_view parent) {
  const TableIndex c = store.classes.at(std::string(child));
  const TableIndex p = store.classes.at(std::string(parent));
  const std::vector<TableIndex>& parents = table_at(store.tables, c).parents;
  return std::find(parents.begin(), parents.end(), p) != parents.end();
}

TEST(StubFixtureBuild, ClassesLocationsAndFrozenStore) {
  const testing::ScannedStubs& scanned = fixture_scan();
  ASSERT_EQ(scanned.files, 5u);
  std::cout << "fixture scan: " << scanned.globals.size() << " globals, " << scanned.classes.size() << " classes\n";
  const PreResolvedGlobals store = testing::build_scanned(scanned);

  for (const char* name : {"Region", "Frame", "Box", "Ping", "Pong", "ShowMixin", "ShownFrame", "ActionBarButton",
                           "CallbackRegistry", "Backdrop"}) {
    ASSERT_TRUE(store.classes.contains(name)) << name;
    const TableIndex table = store.classes.at(name);
    EXPECT_EQ(table_at(store.tables, table).name, std::optional<std::string>(name)) << name;
    ASSERT_TRUE(store.class_locations.contains(name)) << name;
  }
  EXPECT_EQ(std::filesystem::path(store.class_locations.at("Frame").path.str()).filename(), "Frame.lua");
  EXPECT_TRUE(has_parent(store, "Frame", "Region"));
  EXPECT_TRUE(has_parent(store, "ShownFrame", "ShowMixin"));
  // Classes naming each other as parents end the build; each lists the other.
  EXPECT_TRUE(has_parent(store, "Ping", "Pong"));
  EXPECT_TRUE(has_parent(store, "Pong", "Ping"));

  EXPECT_EQ(store.stub_symbols_end, 0u);
  EXPECT_TRUE(store.event_types.empty());
  EXPECT_TRUE(store.event_locations.empty());

  // Everything the build made lies in shared bases.
  EXPECT_EQ(store.tables.base_len(), store.tables.len());
  EXPECT_EQ(store.scopes.base_len(), store.scopes.len());
  EXPECT_EQ(store.symbols.base_len(), store.symbols.len());
  EXPECT_EQ(store.functions.base_len(), store.functions.len());
  EXPECT_EQ(store.exprs.base_len(), store.exprs.len());
  EXPECT_TRUE(store.symbol_locations.overlay().empty());
  EXPECT_TRUE(store.function_locations.overlay().empty());
  EXPECT_TRUE(store.field_locations.overlay().empty());

  // A workspace layer over the store sees the same ids and writes through copies.
  PreResolvedGlobals layer = store;
  const TableIndex frame = store.classes.at("Frame");
  table_mut(layer.tables, frame).description = "changed";
  EXPECT_EQ(layer.tables.copy_count(), 1u);
  EXPECT_FALSE(table_at(store.tables, frame).description.has_value());
}

TEST(StubFixtureBuild, TwoBuildsGiveEqualStoredForms) {
  const testing::ScannedStubs& scanned = fixture_scan();
  const PreResolvedGlobals first = testing::build_scanned(scanned);
  const PreResolvedGlobals second = testing::build_scanned(scanned);
  const std::vector<std::uint8_t> a = record_bytes(first);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, record_bytes(second));
  EXPECT_EQ(first.anchored_paths, second.anchored_paths);
  EXPECT_EQ(first.creates_global_args, second.creates_global_args);
}

TEST(StubFixtureBuild, GlobalCreatingArguments) {
  const PreResolvedGlobals store = testing::build_scanned(fixture_scan());
  EXPECT_EQ(store.creates_global_args, (model::StringMap<std::uint64_t>{{"CreateFrame", 2}}));
}

bool in_scope0(const PreResolvedGlobals& store, std::string_view name) {
  return store.scope0_symbols.contains(model::SymbolNameRef::name(name));
}
bool in_framexml(const PreResolvedGlobals& store, std::string_view name) {
  return store.framexml_scope0_symbols.contains(model::SymbolNameRef::name(name));
}

TEST(StubFixtureBuild, GlobalsAndMetatableFunction) {
  const PreResolvedGlobals store = testing::build_scanned(fixture_scan());
  for (const char* name : {"_G", "print", "type", "pairs", "setmetatable", "CreateFrame", "UIParent", "Frame", "Enum"})
    EXPECT_TRUE(in_scope0(store, name)) << name;
  ASSERT_TRUE(store.setmetatable_func_idx.has_value());
  ASSERT_TRUE(store.getmetatable_func_idx.has_value());
  const SymbolIndex setmetatable = store.scope0_symbols.at(model::SymbolName::name("setmetatable"));
  EXPECT_EQ(store.symbols.get(setmetatable.position()).versions.back().resolved,
            core::ValueType::function(*store.setmetatable_func_idx));
}

// Globals of files under `Annotations/FrameXML` move to their own map, except a class global:
// its symbol comes from the class pass, which does not look at files, so it stays visible
// everywhere like the class's type name.
TEST(StubFixtureBuild, FrameXMLGlobalsLieApart) {
  const PreResolvedGlobals store = testing::build_scanned(fixture_scan());
  for (const char* name : {"ActionBar_Update", "MainActionBar"}) {
    EXPECT_TRUE(in_framexml(store, name)) << name;
    EXPECT_FALSE(in_scope0(store, name)) << name;
  }
  for (const char* name : {"ActionBarButton", "UIParent"}) {
    EXPECT_TRUE(in_scope0(store, name)) << name;
    EXPECT_FALSE(in_framexml(store, name)) << name;
  }
}

TEST(StubFixtureBuild, MethodsOverloadsAndCallValuedFields) {
  const PreResolvedGlobals store = testing::build_scanned(fixture_scan());
  const model::FieldInfo* set_size = table_at(store.tables, store.classes.at("Frame")).fields.find("SetSize");
  ASSERT_NE(set_size, nullptr);
  const auto* literal = store.exprs.get(set_size->value_expr.position()).as<model::Expr::FunctionLiteral>();
  ASSERT_NE(literal, nullptr);
  EXPECT_EQ(store.functions.get(literal->function.position()).overloads.size(), 1u);
  EXPECT_TRUE(store.qualified_function_names.contains(literal->function));

  // Fields of a table global assigned calls take the callee's declared return type, with
  // arguments or without.
  const SymbolIndex defaults = store.scope0_symbols.at(model::SymbolName::name("BackdropDefaults"));
  const std::optional<core::ValueType>& defaults_type = store.symbols.get(defaults.position()).versions.back().resolved;
  ASSERT_TRUE(defaults_type && defaults_type->table_index());
  for (const char* name : {"frame", "edge"}) {
    const model::FieldInfo* field = table_at(store.tables, *defaults_type->table_index()).fields.find(name);
    ASSERT_NE(field, nullptr) << name;
    const core::ValueType frame_class = core::ValueType::table(store.classes.at("Frame"));
    EXPECT_EQ(field->ty, frame_class) << name;
    EXPECT_EQ(store.exprs.get(field->value_expr.position()), model::Expr(model::Expr::Constant{frame_class})) << name;
  }
  // A class global's constructor entries are members of its class declaration, not
  // call-valued fields: `Backdrop.frame = GetMainFrame()` stays the untyped member its
  // declaration makes.
  const model::FieldInfo* frame = table_at(store.tables, store.classes.at("Backdrop")).fields.find("frame");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->ty, core::ValueType::any());
}

}  // namespace
}  // namespace orvane::engine::pre_globals
