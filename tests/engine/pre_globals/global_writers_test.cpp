// Writer maps of the workspace globals.
#include "engine/pre_globals/shared/global_writers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records.hpp"
#include "store_pair.hpp"
#include "view_maps.hpp"

namespace orvane::engine::pre_globals::shared {
namespace {

using annotations::ExternalGlobal;
using core::ValueType;
using model::PreResolvedGlobals;
using testing::from_file;
using testing::TestStoreBuilder;

// Checks which files are recorded as writers of a global symbol or of a field's value expression,
// and which types leave room for such writers. collect() puts a store and its name maps behind a
// view and runs collect_global_writers, whose result holds one map keyed by symbol and one keyed
// by expression id. Chain supplies nested tables and the expression ids to look up in the second
// map. The last two tests call is_open_to_writers and the FieldWriters map directly.
GlobalWriterMaps collect(const PreResolvedGlobals& store, const testing::ViewMaps& maps,
                         std::span<const ExternalGlobal> globals, std::uint64_t stub_symbols_end = 0,
                         std::optional<TableIndex> addon = std::nullopt) {
  return collect_global_writers(testing::view_over(store, maps, addon, false, stub_symbols_end), globals);
}

// Keeps the order of the entry, so comparing the result checks the order of the writers as well as
// their paths.
std::vector<std::string> writer_paths(const WriterEntry& entry) {
  std::vector<std::string> out;
  for (const WriterFile& w : entry.writers) out.push_back(w.path);
  return out;
}

// An untyped call result assigned in a file, the kind of write that makes a file a writer.
ExternalGlobal written(std::string name, std::string path) {
  return from_file(testing::value_global(std::move(name), testing::call_value()), std::move(path));
}

TEST(GlobalWriters, GlobalsWrittenByFiles) {
  TestStoreBuilder b;
  const SymbolIndex stubbed = b.global("Stubbed", {ValueType::any()});
  const SymbolIndex open = b.global("Open", {ValueType::any()});
  const SymbolIndex declared = b.global("Declared", {ValueType::any()});
  const SymbolIndex excluded = b.global("Excluded", {ValueType::any()});
  // Bound to one particular function, so its type is already settled and writes to it are not
  // collected.
  const SymbolIndex settled = b.global("Settled", {ValueType::function(b.function())});
  const TableIndex cls = b.class_table("Cls");
  const SymbolIndex own_class = b.global("Cls", {ValueType::table(cls)});
  // Like Cls, this name is bound to the class table of its own name. The list also holds a table
  // global for Twice, and only Twice is collected.
  const SymbolIndex twice_class = b.global("Twice", {ValueType::table(b.class_table("Twice"))});
  const PreResolvedGlobals store = b.build_value();
  ExternalGlobal annotated = written("Declared", "c.lua");
  // One typed write closes the name for all: the plain write of Declared in a.lua is not collected
  // either.
  annotated.edit_rare().types = {testing::type("number")};
  // Open is written four times but gets two writers: "./a.lua" is the same file as "a.lua", and
  // the write without a file adds none. The result is ordered by path, not by list position.
  const std::vector<ExternalGlobal> globals = {
      written("Open", "z/b.lua"),    written("Open", "a.lua"),     written("Open", "./a.lua"),
      written("Stubbed", "a.lua"),   written("Declared", "a.lua"), annotated,
      written("Excluded", "a.lua"),  written("Settled", "a.lua"),  written("Cls", "a.lua"),
      written("Twice", "a.lua"),     testing::table_global("Twice"),
      testing::value_global("Open", testing::call_value()),
  };
  testing::ViewMaps maps;
  maps.excluded.insert(excluded);
  // Symbols before this bound count as stubs. It lies just past Stubbed, so Open, made right after
  // it, can still be collected.
  const GlobalWriterMaps got = collect(store, maps, globals, stubbed.position() + 1);
  ASSERT_TRUE(got.global_writers.contains(open));
  EXPECT_EQ(writer_paths(got.global_writers.at(open)), (std::vector<std::string>{"a.lua", "z/b.lua"}));
  EXPECT_FALSE(got.global_writers.contains(stubbed));
  EXPECT_FALSE(got.global_writers.contains(declared));
  EXPECT_FALSE(got.global_writers.contains(excluded));
  EXPECT_FALSE(got.global_writers.contains(settled));
  EXPECT_FALSE(got.global_writers.contains(own_class));
  EXPECT_TRUE(got.global_writers.contains(twice_class));
}

// The name lookups run ahead of the walk: each answer must stay with its own global when
// names are missing, other kinds sit between, or the name is the add-on namespace's.
TEST(GlobalWriters, NameLookupsStayWithTheirGlobals) {
  TestStoreBuilder b;
  const SymbolIndex first = b.global("First", {ValueType::any()});
  const SymbolIndex addon = b.global("__addon_ns__", {ValueType::any()});
  const SymbolIndex last = b.global("Last", {ValueType::any()});
  const PreResolvedGlobals store = b.build_value();
  // Missing has no symbol, the field member is no global write, and the first Last has no file.
  // Every path is different, so an answer that slipped to a neighbour would show up as a wrong
  // path.
  const std::vector<ExternalGlobal> globals = {
      written("Missing", "m.lua"),
      from_file(testing::field_member("First", {}, "x", testing::call_value()), "x.lua"),
      written("__addon_ns__", "n.lua"),
      testing::value_global("Last", testing::call_value()),
      written("Last", "l.lua"),
      written("First", "f.lua"),
  };
  const testing::ViewMaps maps;
  const GlobalWriterMaps got = collect(store, maps, globals);
  ASSERT_EQ(got.global_writers.size(), 2u);
  EXPECT_EQ(writer_paths(got.global_writers.at(first)), (std::vector<std::string>{"f.lua"}));
  EXPECT_EQ(writer_paths(got.global_writers.at(last)), (std::vector<std::string>{"l.lua"}));
  // A symbol of this name exists, yet a write to the namespace name is not collected as a global.
  EXPECT_FALSE(got.global_writers.contains(addon));
}

// Root = { v = <open>, s = <open>, n = { v = <open>, n = { ... } } } nine levels below the root.
struct Chain {
  TestStoreBuilder builder;
  std::vector<TableIndex> levels;
  // Entry i is the value of field v at level i, the key by which field writers are looked up.
  std::vector<ExprId> open_values;
};

Chain chain(std::size_t depth) {
  Chain c;
  // All tables are made before any is filled, because level i needs the id of level i + 1. A depth
  // of 9 makes ten tables, 0 to 9.
  for (std::size_t i = 0; i <= depth; ++i) c.levels.push_back(c.builder.table());
  for (std::size_t i = 0; i <= depth; ++i) {
    model::FieldInfo v;
    v.value_expr = c.builder.expr(model::Expr::Constant{ValueType::any()});
    c.open_values.push_back(v.value_expr);
    model::FieldInfo s;
    s.value_expr = c.builder.expr(model::Expr::Call{});
    model::TableInfo& level = c.builder.table_at(c.levels[i]);
    level.fields.insert_or_assign("v", v);
    level.fields.insert_or_assign("s", s);
    // The deepest table gets no n, which ends the chain.
    if (i < depth) {
      model::FieldInfo n;
      n.value_expr = c.builder.expr(model::Expr::Constant{ValueType::table(c.levels[i + 1])});
      c.builder.table_at(c.levels[i]).fields.insert_or_assign("n", n);
    }
  }
  return c;
}

// Builds the constructor that matches chain(): each level writes v, and n holds the next level
// until depth is reached. The "[string]" entry names no field and must not add a writer.
annotations::FieldValueKind nested_entries(std::size_t level, std::size_t depth, annotations::FieldValueKind leaf) {
  std::vector<annotations::TableFieldKind> entries = {{"v", leaf}, {"[string]", testing::call_value()}};
  if (level < depth) entries.push_back({"n", nested_entries(level + 1, depth, leaf)});
  return testing::table_value(std::move(entries));
}

TEST(GlobalWriters, ConstructorsAreFollowedNineLevelsDeep) {
  Chain c = chain(9);
  const PreResolvedGlobals store = c.builder.build_value();
  testing::ViewMaps maps;
  maps.named.emplace("Root", c.levels[0]);
  ExternalGlobal root = from_file(testing::table_global("Root"), "a.lua");
  // Copied, not referenced: the nested value is a temporary that is gone after this statement.
  const auto entries = nested_entries(0, 9, testing::call_value()).as<annotations::value_kind::Table>()->entries;
  // A global keeps the outermost entries in its own table_fields; only the deeper levels stay
  // nested inside the value of n.
  for (const auto& e : entries) root.edit_working().table_fields.push_back({e.key, e.kind, {}});
  const std::vector<ExternalGlobal> globals = {root};
  const GlobalWriterMaps got = collect(store, maps, globals);
  // The constructor writes v on all ten levels, but only levels 0 to 8 are followed, so level 9
  // gets no writer.
  for (std::size_t level = 0; level <= 9; ++level)
    EXPECT_EQ(got.field_writers.contains(c.open_values[level]), level <= 8) << level;
  EXPECT_EQ(got.field_writers.size(), 9u);
}

TEST(GlobalWriters, PlainValuesOnlyJoinEntriesThatOtherWritesCreate) {
  Chain c = chain(0);
  const PreResolvedGlobals store = c.builder.build_value();
  testing::ViewMaps maps;
  maps.named.emplace("Root", c.levels[0]);
  // Stands for one file that assigns Root a table with the single field v.
  auto constructor = [](std::string path, annotations::FieldValueKind value) {
    ExternalGlobal g = from_file(testing::table_global("Root"), std::move(path));
    g.edit_working().table_fields = {{"v", std::move(value), {}}};
    return g;
  };
  const std::vector<ExternalGlobal> only_plain = {constructor("a.lua", testing::number_value("1"))};
  // A plain number alone creates no entry, even though the field is open.
  EXPECT_TRUE(collect(store, maps, only_plain).field_writers.empty());
  // The plain write comes first in the list and still joins the entry that the later call creates,
  // so joining must not depend on list order.
  std::vector<ExternalGlobal> both = {constructor("b.lua", testing::number_value("1")),
                                      constructor("a.lua", testing::call_value())};
  // A joining write keeps its own file's marker.
  both[0].source_marker = 2;
  const GlobalWriterMaps got = collect(store, maps, both);
  ASSERT_TRUE(got.field_writers.contains(c.open_values[0]));
  const WriterEntry& entry = got.field_writers.at(c.open_values[0]);
  // Sorted by path, so index 0 is the call in a.lua and index 1 the joined number, which carries
  // the marker 2.
  EXPECT_EQ(writer_paths(entry), (std::vector<std::string>{"a.lua", "b.lua"}));
  EXPECT_EQ(entry.writers[0].tag, 0);
  EXPECT_EQ(entry.writers[1].tag, 2);
}

TEST(GlobalWriters, MemberWritesThroughTheAddonNamespace) {
  Chain c = chain(0);
  const PreResolvedGlobals store = c.builder.build_value();
  testing::ViewMaps maps;
  const std::vector<ExternalGlobal> globals = {
      from_file(testing::field_member("__addon_ns__", {}, "v", testing::call_value()), "a.lua"),
      from_file(testing::field_member("__addon_ns__", {}, "s", testing::call_value()), "a.lua"),
  };
  // The chain's table is passed as the add-on table. The maps hold no name for it, so only the
  // namespace name leads to the fields.
  const GlobalWriterMaps got = collect(store, maps, globals, 0, c.levels[0]);
  ASSERT_TRUE(got.field_writers.contains(c.open_values[0]));
  EXPECT_TRUE(got.field_writers.at(c.open_values[0]).in_addon_namespace);
  // A field whose value is no constant has no current type: it is open too.
  EXPECT_EQ(got.field_writers.size(), 2u);

  ExternalGlobal annotated = globals[0];
  annotated.has_type_annotation = true;
  // The typed write closes the field for the untyped one beside it too, as with whole globals.
  const std::vector<ExternalGlobal> declared = {globals[0], annotated};
  EXPECT_FALSE(collect(store, maps, declared, 0, c.levels[0]).field_writers.contains(c.open_values[0]));
  // The same writes were collected above; claiming the field is all that changes.
  maps.claimed.insert({c.levels[0], "v"});
  EXPECT_FALSE(collect(store, maps, globals, 0, c.levels[0]).field_writers.contains(c.open_values[0]));
}

TEST(GlobalWriters, OpenTypes) {
  TestStoreBuilder b;
  const TableIndex named = b.class_table("Named");
  const TableIndex bare = b.table();
  model::TableInfo any_valued;
  // The any value type and the `any` field p together make a table that is not open until p itself
  // is listed as open.
  any_valued.value_type = ValueType::any();
  model::FieldInfo placeholder;
  placeholder.value_expr = b.expr(model::Expr::Constant{ValueType::any()});
  any_valued.fields.insert_or_assign("p", placeholder);
  const TableIndex loose = b.table(any_valued);
  model::TableInfo keyed;
  keyed.key_type = ValueType::string();
  const TableIndex typed = b.table(keyed);
  const PreResolvedGlobals store = b.build_value();
  testing::ViewMaps maps;
  // Made before maps.open is filled below, and it still sees that insert, so it refers to maps and
  // must not outlive it.
  const GlobalStoreView view = testing::view_over(store, maps);
  struct Case {
    std::optional<ValueType> type;
    bool open;
  };
  // A bare function or table type is open, while a particular function is not. A table with a key
  // type is closed even though it has no fields.
  const std::vector<Case> cases = {
      {std::nullopt, true},
      {ValueType::function(), true},
      {ValueType::function(FunctionIndex::global(0)), false},
      {ValueType::table(), true},
      {ValueType::table(named), true},
      {ValueType::table(bare), true},
      {ValueType::table(loose), false},
      {ValueType::table(typed), false},
      {ValueType::number(), true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_open_to_writers(view, "x", c.type), c.open);
  // The same class table was open under the name "x"; under its own name it is closed.
  EXPECT_FALSE(is_open_to_writers(view, "Named", ValueType::table(named)));
  maps.open.insert({loose, "p"});
  EXPECT_TRUE(is_open_to_writers(view, "x", ValueType::table(loose)));
}

// The flat map's own edges: a repeated key joins its entry (the first flag stays), and
// dropping keys keeps the others in creation order and findable, past an index rebuild.
TEST(GlobalWriters, WriterMapKeepsOrderThroughDrops) {
  // An empty map must accept a drop of unknown keys, as the next lines try.
  FieldWriters map;
  EXPECT_TRUE(map.empty());
  map.erase_all({ExprId::global(3)});
  EXPECT_TRUE(map.empty());
  // Forty keys spaced 64 apart, 0 to 2496, with the namespace flag set on the odd ones.
  for (std::uint64_t i = 0; i < 40; ++i) map.entry(ExprId::global(i * 64), i % 2 == 1).writers.push_back({"f.lua", 0});
  // Key 64 was made at i = 1 with the flag set. Passing false now adds a writer but neither clears
  // the flag nor makes a new entry.
  map.entry(ExprId::global(64), false).writers.push_back({"g.lua", 0});
  ASSERT_EQ(map.size(), 40u);
  EXPECT_TRUE(map.at(ExprId::global(64)).in_addon_namespace);
  EXPECT_EQ(writer_paths(map.at(ExprId::global(64))), (std::vector<std::string>{"f.lua", "g.lua"}));

  // Neither id is a key of the map, so both must be ignored among the real ones.
  std::vector<ExprId> dropped = {ExprId::global(5), ExprId::global(9999)};
  // Drops i = 0, 3, up to 39, which is 14 entries including the first and the last, and leaves 26.
  for (std::uint64_t i = 0; i < 40; i += 3) dropped.push_back(ExprId::global(i * 64));
  map.erase_all(dropped);
  std::vector<ExprId> kept;
  for (const auto& [expr, entry] : map) kept.push_back(expr);
  std::vector<ExprId> expected;
  for (std::uint64_t i = 0; i < 40; ++i)
    if (i % 3 != 0) expected.push_back(ExprId::global(i * 64));
  EXPECT_EQ(kept, expected);
  // Lookup by key is checked apart from iteration: entries move when others are dropped, and each
  // key must still find its own, flag included.
  for (std::uint64_t i = 0; i < 40; ++i) {
    const ExprId expr = ExprId::global(i * 64);
    ASSERT_EQ(map.contains(expr), i % 3 != 0) << i;
    if (i % 3 != 0) EXPECT_EQ(map.at(expr).in_addon_namespace, i % 2 == 1) << i;
  }
  // For a dropped key, find gives a null pointer.
  EXPECT_EQ(map.find(ExprId::global(0)), nullptr);
}

}  // namespace
}  // namespace orvane::engine::pre_globals::shared
