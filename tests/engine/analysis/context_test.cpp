// The analysis context: the factory, access by id in both id spaces, overlays,
// appending, into_result, and the invariant stops.
#include <gtest/gtest.h>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/guarded.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::stop_message;
using testing::TestStoreBuilder;

TEST(ContextTest, FactoryOpensTheRootScope) {
  TestStoreBuilder store;
  const TableIndex frame = store.class_table("Frame");
  store.alias("Id", ValueType::number());
  ContextBuilder b(store.build());
  const AnalysisContext& ctx = b.ctx();
  ASSERT_EQ(ctx.scopes.size(), 1u);
  EXPECT_FALSE(ctx.scopes[0].parent);
  EXPECT_EQ(ctx.scopes[0].version_mark, 0u);
  EXPECT_FALSE(ctx.scopes[0].is_loop);
  EXPECT_EQ(ctx.next_version_order, 1u);
  EXPECT_FALSE(ctx.hidden_versions.active);
  EXPECT_EQ(ctx.global_table, TableIndex(GLOBAL_ID_BASE));
  // The name views read the store until the file adds its own entries.
  EXPECT_EQ(*ctx.classes.get("Frame"), frame);
  EXPECT_EQ(ctx.classes.get("Missing"), nullptr);
  EXPECT_EQ(*ctx.aliases.get("Id"), ValueType::number());
}

TEST(ContextTest, AccessorsSplitTheIdSpaces) {
  TestStoreBuilder store;
  const SymbolIndex shared = store.global("print", {ValueType::function()});
  const ExprId shared_expr = store.expr(Expr::Unknown{});
  const ScopeIndex shared_scope = store.scope();
  ContextBuilder b(store.build());
  AnalysisContext& ctx = b.ctx();
  EXPECT_EQ(ctx.symbol(SymbolIndex(GLOBAL_ID_BASE)).name, SymbolName::name("_G"));
  EXPECT_EQ(ctx.symbol(shared).name, SymbolName::name("print"));
  // A copy placed in the overlay answers from then on.
  ctx.shared_symbol_copy(SymbolIndex(GLOBAL_ID_BASE)).flag_a = 7;
  EXPECT_EQ(ctx.symbol(SymbolIndex(GLOBAL_ID_BASE)).flag_a, 7u);
  EXPECT_EQ(ctx.store().symbols.get(0).flag_a, 0u);
  // Expressions have no overlay.
  EXPECT_EQ(ctx.expr(shared_expr).kind(), ExprKind::Unknown);
  EXPECT_EQ(ctx.scope(shared_scope).version_mark, 0u);
  EXPECT_EQ(ctx.push_expr(Expr::Unknown{}), ExprId(0));
  EXPECT_EQ(ctx.push_expr(Expr::SameAs{ExprId(0)}), ExprId(1));
  EXPECT_EQ(ctx.expr(ExprId(1)).as<Expr::SameAs>()->inner, ExprId(0));
}

TEST(ContextTest, SharedScopeInTheAppendedPartOfTheStore) {
  TestStoreBuilder builder;
  PreResolvedGlobals store = builder.build_value();
  PreResolvedGlobals layer = store;  // a workspace layer over the same bases
  Scope appended;
  appended.version_mark = 42;
  const std::uint64_t position = layer.scopes.push(appended);
  ContextBuilder b(std::make_shared<const PreResolvedGlobals>(std::move(layer)));
  EXPECT_EQ(b.ctx().scope(ScopeIndex::global(position)).version_mark, 42u);
}

TEST(ContextTest, FileAnalysisAnswersAsTheContextDid) {
  TestStoreBuilder store;
  const FunctionIndex shared_fn = store.function();
  ContextBuilder b(store.build());
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()));
  const FunctionIndex f = b.function();
  const auto [t, te] = b.table_expr();
  b.ctx().shared_function_copy(shared_fn).nodiscard = true;
  b.ctx().expr_type_memo.assign(b.ctx().exprs.size(), std::nullopt);
  b.ctx().incomplete_reason = "limit";
  const Symbol symbol = b.ctx().symbol(x);
  const FileAnalysis result = b.finish();
  EXPECT_EQ(result.symbol(x), symbol);
  EXPECT_EQ(result.function(f), Function{});
  EXPECT_TRUE(result.function(shared_fn).nodiscard);
  EXPECT_EQ(result.table(t), TableInfo{});
  EXPECT_EQ(result.expr(te).as<Expr::TableConstructor>()->table, t);
  EXPECT_EQ(result.scope(ScopeIndex(0)).symbols.size(), 1u);
  EXPECT_EQ(result.incomplete_reason, "limit");
  EXPECT_EQ(result.expr_type_memo.size(), result.exprs.size());
  EXPECT_FALSE(result.derived_tables.is_set());
  EXPECT_TRUE(result.plugin_codes.empty());
  // The result keeps the store alive.
  EXPECT_NE(result.shared, nullptr);
}

// Reads of file symbols are kept by id and reads of store symbols by key: a store id
// shares its low bits with a file id, and neither may see the other's reads.
TEST(ContextTest, ReferenceIndexKeepsEachSymbolsReadsInOrder) {
  using Refs = std::vector<SymbolReference>;
  SymbolReferenceIndex index;
  const SymbolIndex local(3);
  const SymbolIndex store_symbol(GLOBAL_ID_BASE + 3);
  const SymbolIndex far(700);
  EXPECT_EQ(index.references(local), Refs{});
  EXPECT_EQ(index.references(store_symbol), Refs{});
  // Only a symbol's first read says so.
  EXPECT_TRUE(index.add(local, SymbolReference{ExprId(1), 10}));
  EXPECT_TRUE(index.add(store_symbol, SymbolReference{ExprId(2), 20}));
  EXPECT_TRUE(index.add(far, SymbolReference{ExprId(3), 30}));
  EXPECT_FALSE(index.add(local, SymbolReference{ExprId(4), 40}));
  EXPECT_EQ(index.references(local), (Refs{{ExprId(1), 10}, {ExprId(4), 40}}));
  EXPECT_EQ(index.references(store_symbol), (Refs{{ExprId(2), 20}}));
  EXPECT_EQ(index.references(far).size(), 1u);
  // Ids between the ones read, and past them, hold nothing.
  EXPECT_EQ(index.references(SymbolIndex(4)), Refs{});
  EXPECT_EQ(index.references(SymbolIndex(701)), Refs{});
  EXPECT_EQ(index.references(SymbolIndex(GLOBAL_ID_BASE + 4)), Refs{});

  // Moved out (built or assigned), the reads go along and the index left behind is
  // empty and usable.
  SymbolReferenceIndex built(std::move(index));
  SymbolReferenceIndex assigned;
  assigned = std::move(built);
  EXPECT_EQ(assigned.references(far).size(), 1u);
  for (SymbolReferenceIndex* left : {&index, &built}) {
    EXPECT_EQ(left->references(far), Refs{});
    EXPECT_TRUE(left->add(far, SymbolReference{ExprId(5), 50}));
    EXPECT_EQ(left->references(far), (Refs{{ExprId(5), 50}}));
  }
  // A copy reads as the original and grows apart from it.
  SymbolReferenceIndex copy = assigned;
  copy.add(local, SymbolReference{ExprId(6), 60});
  EXPECT_EQ(copy.references(local).size(), 3u);
  EXPECT_EQ(assigned.references(local).size(), 2u);
}

// Reads of several symbols interleave in the one list; each symbol's chain keeps its own
// order across the blocks the list fills.
TEST(ContextTest, ReferenceIndexChainsRunAcrossBlocks) {
  SymbolReferenceIndex index;
  const SymbolIndex symbols[] = {SymbolIndex(0), SymbolIndex(9), SymbolIndex(GLOBAL_ID_BASE + 1)};
  std::vector<SymbolReference> expected[3];
  for (std::uint32_t i = 0; i < 5000; ++i) {
    // Uneven turns, so the chains cross the block ends at different places.
    const std::size_t k = i % 7 == 0 ? 2 : i % 3 == 0 ? 1 : 0;
    const SymbolReference reference{ExprId(i), i * 2};
    EXPECT_EQ(index.add(symbols[k], reference), expected[k].empty());
    expected[k].push_back(reference);
  }
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(index.references(symbols[k]), expected[k]) << k;
}

TEST(ContextTest, BrokenInvariantsStopTheUnitOfWork) {
  ContextBuilder b;
  AnalysisContext& ctx = b.ctx();
  const SymbolIndex x = b.local("x", b.root());
  ctx.symbol_mut(x).versions.clear();
  struct Case {
    const char* what;
    std::function<void()> step;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"own symbol past the list", [&] { (void)ctx.symbol(SymbolIndex(9)); }, "symbol: index 9 out of range (size 1)"},
      {"own function", [&] { (void)ctx.function(FunctionIndex(0)); }, "function: index 0 out of range (size 0)"},
      {"own table", [&] { (void)ctx.table(TableIndex(3)); }, "table: index 3 out of range (size 0)"},
      {"own expression", [&] { (void)ctx.expr(ExprId(1)); }, "expression: index 1 out of range (size 0)"},
      {"own scope", [&] { (void)ctx.scope(ScopeIndex(1)); }, "scope: index 1 out of range (size 1)"},
      {"symbol without versions", [&] { (void)ctx.last_version(x); }, "symbol must have at least one version"},
      {"set source without versions", [&] { set_last_version_def(ctx.symbols, x, ExprId(0)); },
       "symbol must have at least one version"},
      {"writing a shared symbol in place", [&] { (void)ctx.symbol_mut(SymbolIndex::global(0)); },
       "a shared symbol is changed only through the file's copy"},
  };
  for (const Case& c : cases) EXPECT_EQ(stop_message([&] { c.step(); return 0; }), c.message) << c.what;
  // Store reads past the end name the accessor's position, not the layered vector's.
  const auto past = stop_message([&] { return ctx.symbol(SymbolIndex::global(5)).flag_a; });
  ASSERT_TRUE(past);
  EXPECT_NE(past->find("index out of bounds: the len is 1 but the index is 5"), std::string::npos);
  EXPECT_NE(past->find("analysis_data.hpp"), std::string::npos) << *past;
}

TEST(ContextTest, MissingRootScopeStopsAGlobalDeclaration) {
  AnalysisContext ctx;
  ctx.shared = TestStoreBuilder().build();
  EXPECT_EQ(stop_message([&] { return declare_symbol_version(ctx, SymbolName::name("g"), ScopeIndex(0), {}, false); }),
            "scope: index 0 out of range (size 0)");
}

}  // namespace
}  // namespace orvane::engine::analysis
