// Global table paths: the read-only walk and the walk that materialises placeholder tables.
#include "engine/pre_globals/shared/global_table_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pre_globals/shared/materialize_table_path.hpp"
#include "records.hpp"
#include "store_pair.hpp"
#include "view_maps.hpp"

namespace orvane::engine::pre_globals::shared {
namespace {

using core::ValueType;
using model::PreResolvedGlobals;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;

// A global table Root with fields: sub (a table), call (a call result), num (a number
// constant), typed (declared a table but valued by a call), hole (an untyped `any`
// placeholder), solid (`any` with a declared type).
struct Roots {
  TestStoreBuilder builder;
  TableIndex root;
  TableIndex sub;
  // No field of Root leads to this table; only the path cache does.
  TableIndex cached;
  TableIndex addon;
};

// Stores the value as an expression of the builder and keeps its id in the field. Without a
// declared type, ty stays empty, which is what sets a placeholder apart from a settled field.
model::FieldInfo field_with(TestStoreBuilder& b, model::Expr value, std::optional<ValueType> declared = {}) {
  model::FieldInfo f;
  f.value_expr = b.expr(std::move(value));
  f.ty = std::move(declared);
  return f;
}

Roots roots() {
  Roots r;
  TestStoreBuilder& b = r.builder;
  model::TableInfo leaf;
  r.sub = b.table(leaf);
  r.cached = b.table();
  r.addon = b.table();
  model::TableInfo root;
  root.fields.insert_or_assign("sub", field_with(b, model::Expr::Constant{ValueType::table(r.sub)}));
  // Declares the same table that sub holds, so a walk that went by declared types would return it;
  // the walks must go by the value and find nothing.
  root.fields.insert_or_assign("call", field_with(b, model::Expr::Call{}, ValueType::table(r.sub)));
  root.fields.insert_or_assign("num", field_with(b, model::Expr::Constant{ValueType::number()}));
  root.fields.insert_or_assign("hole", field_with(b, model::Expr::Constant{ValueType::any()}));
  root.fields.insert_or_assign("solid", field_with(b, model::Expr::Constant{ValueType::any()}, ValueType::number()));
  r.root = b.table(root);
  return r;
}

TEST(GlobalTablePath, TheReadOnlyWalk) {
  Roots r = roots();
  const PreResolvedGlobals store = r.builder.build_value();
  testing::ViewMaps maps;
  maps.named.emplace("Root", r.root);
  // Known only to the fallback map, which is enough for the walk to find it.
  maps.fallback.emplace("Later", r.sub);
  maps.named.emplace("Stubbed", r.root);
  // The name also has a named table, but being in the stub scope hides it, so the lookup gives
  // nothing.
  maps.stub_scope.emplace(model::SymbolName::name("Stubbed"), SymbolIndex::global(0));
  maps.paths.insert_or_assign({"Root", "cachedonly"}, r.cached);
  struct Case {
    std::string name;
    std::vector<std::string> path;
    std::optional<TableIndex> addon;
    std::optional<TableIndex> expected;
  };
  // "__addon_ns__" is no ordinary name: it resolves to the table passed as addon, and to nothing
  // when there is none.
  const std::vector<Case> cases = {
      {"Root", {}, std::nullopt, r.root},
      {"Root", {"sub"}, std::nullopt, r.sub},
      {"Root", {"cachedonly"}, std::nullopt, r.cached},
      {"Root", {"call"}, std::nullopt, std::nullopt},
      {"Root", {"num"}, std::nullopt, std::nullopt},
      {"Root", {"missing"}, std::nullopt, std::nullopt},
      {"Later", {}, std::nullopt, r.sub},
      {"Nowhere", {}, std::nullopt, std::nullopt},
      {"Stubbed", {}, std::nullopt, std::nullopt},
      {"__addon_ns__", {}, std::nullopt, std::nullopt},
      {"__addon_ns__", {}, r.addon, r.addon},
  };
  for (const Case& c : cases) {
    const GlobalStoreView view = testing::view_over(store, maps, c.addon, true);
    EXPECT_EQ(resolve_global_table_path(view, c.name, c.path), c.expected) << c.name;
  }
  // The cache answers before the fields: (Root, sub) leads to Root.sub's cached table.
  maps.paths.insert_or_assign({"Root", "sub"}, r.cached);
  // Deeper steps are keyed by the dotted path of the owner, so the key for "deep" below sub is
  // {"Root.sub", "deep"}.
  maps.paths.insert_or_assign({"Root.sub", "deep"}, r.addon);
  EXPECT_EQ(resolve_global_table_path(testing::view_over(store, maps), "Root",
                                      std::vector<std::string>{"sub", "deep"}),
            r.addon);
}

TEST(MaterializeTablePath, TheSecondWalkThroughAPlaceholderCreatesItsTable) {
  Roots r = roots();
  StorePair pair = run_on_both(r.builder, [&](PreResolvedGlobals& store) {
    // Both sets live inside the callback so that each of the two stores starts without any. Shared
    // ones would let the second store create its table on the first walk.
    PathTables paths;
    DeclaredFieldSet placeholders;
    const std::vector<std::string> through_hole = {"hole", "x"};
    auto walk = [&](std::vector<std::string> path) {
      return materialize_table_path(store.tables, store.exprs, placeholders, paths, r.root, "Root", path);
    };
    // The first walk only notes the placeholder and gives no table; the note is what allows the
    // next walk to create one.
    EXPECT_FALSE(walk({"hole"}));
    EXPECT_TRUE(placeholders.contains({r.root, "hole"}));
    const std::uint64_t tables = store.tables.len();
    std::optional<TableIndex> made = walk({"hole"});
    ASSERT_TRUE(made);
    EXPECT_EQ(store.tables.len(), tables + 1);
    EXPECT_TRUE(store.tables.get(made->position()).is_bare());
    // The new table is cached under its path as well.
    EXPECT_EQ(paths.at({"Root", "hole"}), *made);
    // With the note gone, the third walk must find the table already made, and must not note the
    // field again.
    placeholders.clear();
    EXPECT_EQ(walk({"hole"}), made);
    EXPECT_TRUE(placeholders.empty());
    // Holds the same `any` constant as hole, but its declared type makes it a real field, so no
    // table is put in its place.
    EXPECT_FALSE(walk({"solid"}));
    EXPECT_FALSE(walk({"call"}));
    EXPECT_FALSE(walk({"num"}));
    EXPECT_EQ(walk({"sub"}), r.sub);
    // An empty path is the starting table itself.
    EXPECT_EQ(walk({}), r.root);
    // Neither the repeated walk nor the refused ones added a table.
    EXPECT_EQ(store.tables.len(), tables + 1);
  });
  // The placeholder's value expression is rewritten through a copy; no table is copied.
  EXPECT_EQ(pair.layer.exprs.copy_count(), 1u);
  EXPECT_EQ(pair.layer.tables.copy_count(), 0u);
}

}  // namespace
}  // namespace orvane::engine::pre_globals::shared
