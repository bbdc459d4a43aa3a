// The store record: the empty store, clones, site and root lookups, indexed reads
// and the name caches built once per store.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/support/guarded.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::model {
namespace {

using core::ValueType;
using testing::TestStoreBuilder;

// The sole symbol, _G, has the first shared id and so position 0. Its one version is typed as the
// table with the first shared id, which is table_at(0). The accessors take positions, not ids,
// hence the position() call.
TEST(StoreTest, EmptyStoreHoldsOnlyG) {
  const PreResolvedGlobals store = PreResolvedGlobals::empty();
  ASSERT_EQ(store.scope0_symbols.size(), 1u);
  const SymbolIndex g = store.scope0_symbols.find(SymbolNameRef::name("_G"))->second;
  EXPECT_EQ(g, SymbolIndex(GLOBAL_ID_BASE));
  const Symbol& symbol = store.symbol_at(g.position());
  ASSERT_EQ(symbol.versions.size(), 1u);
  EXPECT_EQ(symbol.versions[0].resolved, ValueType::table(TableIndex(GLOBAL_ID_BASE)));
  const TableInfo& table = store.table_at(0);
  EXPECT_TRUE(table.fields.empty());
  EXPECT_FALSE(table.name);
  EXPECT_EQ(store.scopes.len(), 0u);
  EXPECT_EQ(store.exprs.len(), 0u);
  EXPECT_EQ(store.stub_symbols_end, 0u);
  EXPECT_FALSE(store.setmetatable_func_idx);
  EXPECT_TRUE(store.symbol_locations.empty());
  // Reading a position that does not exist has to stop with a message and not return something;
  // stop_message captures that stop.
  EXPECT_TRUE(testing::stop_message([&] { return store.expr_at(0); }));
}

TEST(StoreTest, CloneSharesBasesAndStartsItsCachesFresh) {
  TestStoreBuilder builder;
  builder.global("print");
  const PreResolvedGlobals original = builder.build_value();
  // Called for its side effect: the first query fills the cache that the next line checks.
  original.narrows_arg_of("print");
  ASSERT_TRUE(original.narrows_arg_by_name.is_set());
  PreResolvedGlobals clone = original;
  EXPECT_EQ(original.symbols.base_holders(), 2u);
  // A clone may be changed, and answers cached for the original could then be wrong for it, so it
  // starts without them.
  EXPECT_FALSE(clone.narrows_arg_by_name.is_set());
  clone.symbols.get_mut(1).flag_a = 3;
  // The original has no location for this symbol, so the clone gets a new entry of its own, and
  // the original still finds none afterwards.
  clone.symbol_locations.get_mut_copy(SymbolIndex::global(1)).path = "w.lua";
  EXPECT_EQ(original.symbols.get(1).flag_a, 0u);
  EXPECT_EQ(original.symbol_locations.get(SymbolIndex::global(1)), nullptr);
}

TEST(StoreTest, SitesAndRootTables) {
  TestStoreBuilder builder;
  PreResolvedGlobals& s = builder.fields();
  s.workspace_global_sites.write()["Addon"] = {testing::location("a.lua"), testing::location("b.lua")};
  s.workspace_class_sites.write()["Frame"] = {testing::location("ui.lua")};
  s.addon_tables_by_root["/w/MyAddon"] = TableIndex::global(5);
  const PreResolvedGlobals store = builder.build_value();
  EXPECT_EQ(store.global_sites("Addon").size(), 2u);
  EXPECT_TRUE(store.global_sites("Other").empty());
  EXPECT_EQ(store.class_sites("Frame").size(), 1u);
  // Classes and aliases have separate site maps, so a class name is not found among the aliases.
  EXPECT_TRUE(store.alias_sites("Frame").empty());
  EXPECT_EQ(store.path_id(std::nullopt), std::nullopt);
  EXPECT_EQ(store.path_id("/w/Other"), std::nullopt);
  // The root was registered without a trailing slash, and the lookup accepts the same path with
  // one.
  EXPECT_EQ(store.path_id("/w/MyAddon/"), TableIndex::global(5));
  EXPECT_TRUE(PreResolvedGlobals::empty().global_sites("Addon").empty());
}

// Two classes with a method `IsA`; how the cache answers depends on whether they agree.
struct NarrowingStore {
  TestStoreBuilder builder;
  // Each call adds a new function, even for equal arguments. Two calls with 1 give two functions
  // that agree on the argument but have different ids, and the ambiguity tests rely on that.
  FunctionIndex narrowing(std::optional<std::uint64_t> narrows_arg) {
    Function f;
    f.type_narrows = TypeNarrows{1, 2};
    f.narrows_arg = narrows_arg;
    return builder.function(std::move(f));
  }
  // Makes a class table with a single field, so the class has exactly the one method under test.
  void method(const std::string& class_name, const std::string& method, ExprId value) {
    TableInfo t;
    FieldInfo field;
    field.value_expr = value;
    t.fields.insert_or_assign(method, field);
    builder.class_table(class_name, std::move(t));
  }
  ExprId literal(FunctionIndex f) { return builder.expr(Expr::FunctionLiteral{f}); }
};

TEST(StoreTest, NarrowingMethodIsUniqueOrAmbiguous) {
  {
    NarrowingStore s;
    const FunctionIndex f = s.narrowing(1);
    s.method("A", "IsA", s.literal(f));
    // The same function is reached in two ways, by a literal in A and by a function-typed constant
    // in B. Both lead to the id f, so the classes agree and the answer is unique.
    s.method("B", "IsA", s.builder.expr(Expr::Constant{ValueType::function(f)}));
    const PreResolvedGlobals store = s.builder.build_value();
    const auto answer = store.narrowing_method("IsA");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer.value, f);
    EXPECT_TRUE(store.narrowing_method("Other").absent());
  }
  {
    NarrowingStore s;
    s.method("A", "IsA", s.literal(s.narrowing(1)));
    // The two functions have equal contents but different ids. Agreement is judged by id, so the
    // name is ambiguous.
    s.method("B", "IsA", s.literal(s.narrowing(1)));
    // A function-typed constant without an id contributes nothing.
    s.method("C", "IsC", s.builder.expr(Expr::Constant{ValueType::function()}));
    const PreResolvedGlobals store = s.builder.build_value();
    EXPECT_TRUE(store.narrowing_method("IsA").ambiguous());
    EXPECT_TRUE(store.narrowing_method("IsC").absent());
  }
}

// Here the argument number is compared and not the function. The method and the global are always
// different functions, yet 1 and 1 give the answer 1, while 1 and 2 are ambiguous.
TEST(StoreTest, NarrowsArgJoinsClassMethodsAndGlobals) {
  struct Case {
    std::uint64_t method_arg;
    std::uint64_t global_arg;
    bool ambiguous;
  };
  for (Case c : {Case{1, 1, false}, Case{1, 2, true}}) {
    NarrowingStore s;
    s.method("A", "check", s.literal(s.narrowing(c.method_arg)));
    s.builder.global("check", {ValueType::function(s.narrowing(c.global_arg))});
    const PreResolvedGlobals store = s.builder.build_value();
    const auto answer = store.narrows_arg_of("check");
    EXPECT_EQ(answer.ambiguous(), c.ambiguous);
    // The value is read only when the answer is not ambiguous.
    if (!c.ambiguous) {
      EXPECT_EQ(answer.value, 1u);
    }
  }
}

TEST(StoreTest, SymbolNameIdsCacheIsBuiltOnlyWhenNeeded) {
  TestStoreBuilder builder;
  const PreResolvedGlobals empty = builder.build_value();
  EXPECT_FALSE(empty.has_symbol_name_id(TableIndex::global(0)));
  // With no ids in the store the answer is false without building anything, so the cache stays
  // unset.
  EXPECT_FALSE(empty.symbol_name_id_values.is_set());
  builder.fields().symbol_name_ids[SymbolIndex::global(1)] = TableIndex::global(0);
  const PreResolvedGlobals store = builder.build_value();
  // Four threads ask a fresh store at once, so the first build of the cache may be contended. Each
  // of them must still get the complete answer.
  std::vector<std::thread> threads;
  std::atomic<int> hits{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] { hits += store.has_symbol_name_id(TableIndex::global(0)) ? 1 : 0; });
  // All threads are joined before hits is read, and before the vector is destroyed, since
  // destroying a joinable thread ends the program.
  for (auto& th : threads) th.join();
  EXPECT_EQ(hits.load(), 4);
  // The map leads from symbol 1 to table 0. Position 1 occurs only on the key side, so asking for
  // table 1 must fail.
  EXPECT_FALSE(store.has_symbol_name_id(TableIndex::global(1)));  // values, not keys
}

}  // namespace
}  // namespace orvane::engine::analysis::model
