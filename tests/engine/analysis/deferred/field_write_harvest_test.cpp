// The harvest of a writer file's writes into shared tables, on small files analysed
// through the real pipeline over stores that list the file as a writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/deferred/class_field_harvest.hpp"
#include "engine/analysis/deferred/field_write_harvest.hpp"
#include "engine/analysis/deferred/field_write_records.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "self_contained.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using core::TypeKind;
using core::ValueType;
using analysis::testing::TestStoreBuilder;

constexpr const char* PATH = "Addon/b.lua";

// A store with the class `Thing` (field `own: string`, parent `Base` with `inherited:
// number`) held by the global `Thing`, and the add-on table `MyAddon`; the file writes both.
struct Fixture {
  StoreRef store;
  TableIndex thing;
  TableIndex addon;

  Fixture() {
    TestStoreBuilder b;
    TableInfo base;
    FieldInfo inherited;
    inherited.ty = ValueType::number();
    base.fields.try_emplace("inherited", inherited);
    const TableIndex base_id = b.class_table("Base", base);
    TableInfo thing_table;
    FieldInfo own;
    own.ty = ValueType::string();
    thing_table.fields.try_emplace("own", own);
    thing_table.parents.push_back(base_id);
    thing = b.class_table("Thing", thing_table);
    b.global("Thing", {ValueType::table(thing)});
    addon = b.class_table("MyAddon");
    b.fields().addon_table_idx = addon;
    for (const char* name : {"Thing", "MyAddon"}) b.fields().class_writer_files.write()[name].push_back({PATH, 0});
    store = b.build();
  }

  FileAnalysis analyze(const std::shared_ptr<const syntax::SyntaxTree>& tree) const {
    ir::AnalysisOptions options;
    options.file_path = ir::FilePath{PATH};
    options.addon_namespace = addon;
    return pipeline::analyze_file(tree, store, options);
  }

  FieldWriteHarvest harvest(const std::string& source) const {
    auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
    const FileAnalysis analysis = analyze(tree);
    FieldWriteHarvest out;
    harvest_field_writes(store, PATH, *tree, analysis, out);
    expect_self_contained(out);
    return out;
  }

  // Every type a harvest stores names no table or function of the file.
  static void expect_self_contained(const FieldWriteHarvest& out) {
    using deferred::testing::self_contained;
    for (const auto& [key, h] : out) {
      SCOPED_TRACE(key.first + "." + key.second);
      for (const ValueType& t : h.types) EXPECT_TRUE(self_contained(t));
      for (const ValueType& t : h.indexed_value_types) EXPECT_TRUE(self_contained(t));
      if (h.declared) {
        EXPECT_TRUE(self_contained(*h.declared));
      }
      for (const auto& [member, write] : h.nested_fields)
        for (const ValueType& t : write.types) EXPECT_TRUE(self_contained(t));
    }
  }
};

const FieldHarvest* find(const FieldWriteHarvest& h, const std::string& table, const std::string& field) {
  const auto it = h.find({table, field});
  return it == h.end() ? nullptr : &it->second;
}

std::string dump(const FieldWriteHarvest& h) {
  std::string out;
  for (const auto& [key, v] : h) {
    out += key.first + "." + key.second + ": [";
    for (const ValueType& t : v.types) out += to_debug_string(t) + ", ";
    out += "] indexed [";
    for (const ValueType& t : v.indexed_value_types) out += to_debug_string(t) + ", ";
    out += "] nested {";
    for (const auto& [m, w] : v.nested_fields) out += m + " ";
    out += "} declared " + (v.declared ? to_debug_string(*v.declared) : std::string("-"));
    out += " flags " + std::to_string(v.drop_nil) + std::to_string(v.has_untyped_write) + std::to_string(v.is_write) +
           std::to_string(v.assigns_table) + std::to_string(v.has_indexed_writes) + "\n";
  }
  return out;
}

TEST(FieldWriteHarvest, PlainWritesKeepFirstSeenTypesWithoutDuplicates) {
  const Fixture f;
  const FieldWriteHarvest h = f.harvest("Thing.f = 1\nThing.f = 2\nThing.f = 'x'\n");
  const FieldHarvest* field = find(h, "Thing", "f");
  ASSERT_NE(field, nullptr) << dump(h);
  EXPECT_EQ(field->types, (std::vector<ValueType>{ValueType::number(), ValueType::string()})) << dump(h);
  EXPECT_TRUE(field->is_write);
  EXPECT_FALSE(field->has_indexed_writes);
}

TEST(FieldWriteHarvest, ATableWithoutSharedNameLeavesNoEntry) {
  const Fixture f;
  const FieldWriteHarvest h = f.harvest("local t = {}\nt.x = 1\nOther = {}\nOther.y = 2\n");
  EXPECT_TRUE(h.empty()) << dump(h);
}

TEST(FieldWriteHarvest, NestedWritesThroughTheNamespaceAndALocalTable) {
  const Fixture f;
  const FieldWriteHarvest h = f.harvest(
      "local _, ns = ...\n"
      "ns.db = {}\n"
      "ns.db.x = 1\n"
      "local t = {}\n"
      "ns.sub = t\n"
      "t.y = 'a'\n"
      "t.gone = nil\n");
  const FieldHarvest* db = find(h, "MyAddon", "db");
  ASSERT_NE(db, nullptr) << dump(h);
  ASSERT_TRUE(db->nested_fields.contains("x")) << dump(h);
  EXPECT_EQ(db->nested_fields.at("x").types, std::vector<ValueType>{ValueType::number()});
  EXPECT_EQ(db->nested_fields.at("x").location.path, PATH);
  const FieldHarvest* sub = find(h, "MyAddon", "sub");
  ASSERT_NE(sub, nullptr) << dump(h);
  ASSERT_TRUE(sub->nested_fields.contains("y")) << dump(h);
  EXPECT_EQ(sub->nested_fields.at("y").types, std::vector<ValueType>{ValueType::string()});
  // A member written nil records nothing.
  EXPECT_FALSE(sub->nested_fields.contains("gone")) << dump(h);
}

// Each shared field's held table gives its members once, in record order, however often
// the field is written; the members of one table form one run of the records.
TEST(FieldWriteHarvest, NestedWritesListEachHeldTableOncePerField) {
  const Fixture f;
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(
      "local _, ns = ...\n"
      "local t = {}\n"
      "ns.a = t\n"
      "ns.a = t\n"
      "t.y = 'a'\n"
      "t.x = 1\n"
      "ns.b = {}\n"
      "ns.b.z = true\n"
      "local u = {}\n"
      "u.w = 2\n"));
  const FileAnalysis analysis = f.analyze(tree);
  const std::vector<FieldWriteRecord> records = field_write_records(analysis);
  const SharedTableNames names = harvest_into_index(analysis, *f.store, PATH);
  std::vector<std::string> listed;
  for (const NestedTableWrite& w : collect_nested_writes(names, analysis, *f.store, records))
    listed.push_back(w.table_name + "." + w.field + "." + w.member);
  EXPECT_EQ(listed, (std::vector<std::string>{"MyAddon.a.x", "MyAddon.a.y", "MyAddon.b.z"}));
}

TEST(FieldWriteHarvest, IndexedWritesCountStringKeysAndAppendsOnly) {
  const Fixture f;
  const FieldWriteHarvest h = f.harvest(
      "local _, ns = ...\n"
      "ns.list = {}\n"
      "ns.map = {}\n"
      "ns.nums = {}\n"
      "local function put(k, v) ---@param k string\n"
      "  ns.map[k] = true\n"
      "end\n"
      "ns.list[#ns.list + 1] = 'a'\n"
      "local n = 3\n"
      "ns.nums[n] = 'z'\n");
  const FieldHarvest* map = find(h, "MyAddon", "map");
  ASSERT_NE(map, nullptr) << dump(h);
  EXPECT_TRUE(map->has_indexed_writes) << dump(h);
  EXPECT_EQ(map->indexed_value_types, std::vector<ValueType>{ValueType::boolean()}) << dump(h);
  const FieldHarvest* list = find(h, "MyAddon", "list");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->has_indexed_writes) << dump(h);
  EXPECT_EQ(list->indexed_value_types, std::vector<ValueType>{ValueType::string()}) << dump(h);
  const FieldHarvest* nums = find(h, "MyAddon", "nums");
  ASSERT_NE(nums, nullptr);
  EXPECT_FALSE(nums->has_indexed_writes) << dump(h);
}

TEST(FieldWriteHarvest, FlagsAndDeclaredTypes) {
  const Fixture f;
  const FieldWriteHarvest h = f.harvest(
      "Thing.mixed = { {}, 1 }\n"
      "Thing.inherited = 5\n"
      "Thing.cleared = 'a'\n"
      "Thing.cleared = nil\n"
      "Thing.untyped = undefined_global_value\n");
  const FieldHarvest* mixed = find(h, "Thing", "mixed");
  ASSERT_NE(mixed, nullptr) << dump(h);
  EXPECT_TRUE(mixed->assigns_table) << dump(h);
  EXPECT_EQ(mixed->declared, ValueType::table()) << dump(h);
  // Declared nowhere in the file: the store class's field, parents included.
  const FieldHarvest* inherited = find(h, "Thing", "inherited");
  ASSERT_NE(inherited, nullptr);
  EXPECT_EQ(inherited->declared, ValueType::number()) << dump(h);
  // A write that clears the field marks it nil-tolerant: the declared type loses nil.
  const FieldHarvest* cleared = find(h, "Thing", "cleared");
  ASSERT_NE(cleared, nullptr);
  EXPECT_TRUE(cleared->drop_nil) << dump(h);
  if (cleared->declared) {
    EXPECT_FALSE(cleared->declared->is(TypeKind::Nil)) << dump(h);
  }
  const FieldHarvest* untyped = find(h, "Thing", "untyped");
  ASSERT_NE(untyped, nullptr);
  EXPECT_TRUE(untyped->is_write);
  for (const auto& [key, v] : h) EXPECT_FALSE(v.types.empty() && !v.has_untyped_write && v.is_write && !v.assigns_table)
      << key.second << "\n" << dump(h);
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
