// The store's table-path map: seeds from the namespace, classes and table globals, breadth
// first over fields and elements, first path kept, cycles and named tables not entered.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/queries/access_paths/table_path_maps.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using core::ValueType;

FieldInfo table_typed_field(TableIndex table) {
  FieldInfo f;
  f.ty = ValueType::table(table);
  return f;
}

std::string access_path_text(const AccessPath& p) {
  std::string out = p.root.kind == PathRoot::Kind::Namespace ? "<ns>" : p.root.name;
  for (const std::string& s : p.segments) out += s == "[]" ? s : "." + s;
  return out;
}

std::string path_of(const TablePathMap& map, TableIndex t) {
  const auto it = map.find(t);
  return it == map.end() ? "<none>" : access_path_text(it->second);
}

TEST(SharedTablePaths, NamespaceFieldsElementsAndCycles) {
  testing::TestStoreBuilder b;
  const TableIndex ns = b.table();
  const TableIndex db = b.table();
  const TableIndex profile = b.table();
  const TableIndex item = b.table();
  const TableIndex frame = b.class_table("Frame");
  b.table_at(ns).fields.insert_or_assign("db", table_typed_field(db));
  b.table_at(db).fields.insert_or_assign("profile", table_typed_field(profile));
  // A table reached twice: through "profile" and, one step later, back through "again".
  b.table_at(profile).fields.insert_or_assign("again", table_typed_field(profile));
  b.table_at(profile).fields.insert_or_assign("up", table_typed_field(db));
  b.table_at(profile).value_type = ValueType::union_of({ValueType::table(item), ValueType::nil()});
  b.table_at(db).fields.insert_or_assign("frame", table_typed_field(frame));
  b.fields().addon_table_idx = ns;
  const StoreRef store = b.build();
  const TablePathMap map = shared_table_paths(*store);

  EXPECT_EQ(path_of(map, ns), "<ns>");
  EXPECT_EQ(path_of(map, db), "<ns>.db");
  EXPECT_EQ(path_of(map, profile), "<ns>.db.profile");
  EXPECT_EQ(path_of(map, item), "<ns>.db.profile[]");
  // A named table is its own root: the class seed gives it its name, never a field path.
  EXPECT_EQ(path_of(map, frame), "Frame");
}

TEST(SharedTablePaths, SeedOrderAndRoots) {
  testing::TestStoreBuilder b;
  const TableIndex cls = b.class_table("Settings");
  const TableIndex shared = b.table();
  const TableIndex stub_class = b.class_table("StubWidget");
  const TableIndex g = b.class_table("_G");
  b.global("Settings", {ValueType::table(cls)});
  b.global("Config", {ValueType::union_of({ValueType::table(shared), ValueType::nil()})});
  // Two table members: no single table, no seed.
  const TableIndex x = b.table();
  const TableIndex y = b.table();
  b.global("Either", {ValueType::union_of({ValueType::table(x), ValueType::table(y), ValueType::nil()})});
  // The newest typed version decides; an older unnamed table is not looked at.
  const TableIndex older = b.table();
  b.global("Moved", {ValueType::table(older), ValueType::table(cls)});
  b.fields().stub_class_names.write().insert("StubWidget");
  const StoreRef store = b.build();
  const TablePathMap map = shared_table_paths(*store);

  EXPECT_EQ(path_of(map, cls), "Settings") << "the class seed comes before the global's";
  EXPECT_EQ(map.at(cls).root.kind, PathRoot::Kind::NamedTable);
  EXPECT_EQ(path_of(map, shared), "Config");
  EXPECT_EQ(path_of(map, stub_class), "<none>");
  EXPECT_EQ(path_of(map, g), "<none>");
  EXPECT_EQ(path_of(map, x), "<none>");
  EXPECT_EQ(path_of(map, older), "<none>");
}

TEST(SharedTablePaths, ShortestPathWinsWhateverTheSeedOrder) {
  testing::TestStoreBuilder b;
  const TableIndex a = b.table();
  const TableIndex mid = b.table();
  const TableIndex target = b.table();
  const TableIndex bb = b.table();
  b.table_at(a).fields.insert_or_assign("m", table_typed_field(mid));
  b.table_at(mid).fields.insert_or_assign("t", table_typed_field(target));
  // Two fields reach one table: byte order of the segment decides.
  b.table_at(bb).fields.insert_or_assign("y", table_typed_field(target));
  b.table_at(bb).fields.insert_or_assign("x", table_typed_field(target));
  b.global("A", {ValueType::table(a)});
  b.global("B", {ValueType::table(bb)});
  const StoreRef store = b.build();
  const TablePathMap map = shared_table_paths(*store);
  EXPECT_EQ(path_of(map, target), "B.x");
  EXPECT_EQ(path_of(map, mid), "A.m");
  // The cell builds the same map once and keeps it.
  const TablePathMap& cached = store_table_paths(*store);
  EXPECT_EQ(&cached, &store_table_paths(*store));
  EXPECT_EQ(path_of(cached, target), "B.x");
}

TEST(SharedTablePaths, AStoreWithOnlyGlobalTableHoldsJustThatTable) {
  const StoreRef store = testing::TestStoreBuilder().build();
  const TablePathMap map = shared_table_paths(*store);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(path_of(map, TableIndex(core::GLOBAL_ID_BASE)), "_G");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
