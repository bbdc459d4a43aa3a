// The type shown for every expression of generated add-on files (100 KB, 1 MB, 3 MB) after
// their analysis: with the stored types (the usual query) and with them hidden (the full
// walk over the tables): ns per expression, allocations per expression, and the time of a
// file against one of half its size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/analysis/queries/display.hpp"
#include "support/addon_corpus.hpp"
#include "support/allocation_counter.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using Clock = std::chrono::steady_clock;

StoreRef empty_store() {
  static const StoreRef store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  return store;
}

FileAnalysis analysed(std::size_t bytes) {
  orvane::bench::CorpusShape shape;
  shape.files = 1;
  shape.min_bytes = shape.median_bytes = shape.max_bytes = bytes;
  const std::string text = orvane::bench::generate_addon_corpus(shape).front();
  auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(text));
  return pipeline::analyze_file(std::move(tree), empty_store(), {});
}

// One pass over every expression; its time in ns and the allocations it made.
struct Pass {
  double ns = 0;
  std::size_t allocations = 0;
  std::size_t shown = 0;
};

Pass display_all(const FileAnalysis& a, bool stored) {
  const queries::ResolvedTypeView view =
      stored ? queries::ResolvedTypeView(a.expr_type_memo) : queries::ResolvedTypeView();
  const std::size_t before = orvane::bench::allocations();
  const Clock::time_point start = Clock::now();
  Pass pass;
  for (std::size_t i = 0; i < a.exprs.size(); ++i) {
    if (queries::expr_display_type(a, view, ExprId(i))) ++pass.shown;
  }
  pass.ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  pass.allocations = orvane::bench::allocations() - before;
  return pass;
}

void measure(benchmark::State& state, std::size_t bytes, bool stored) {
  static std::vector<std::pair<std::size_t, std::shared_ptr<const FileAnalysis>>> cache;
  auto get = [&](std::size_t size) {
    for (const auto& [s, a] : cache)
      if (s == size) return a;
    cache.emplace_back(size, std::make_shared<const FileAnalysis>(analysed(size)));
    return cache.back().second;
  };
  const std::shared_ptr<const FileAnalysis> file = get(bytes);
  const std::shared_ptr<const FileAnalysis> half = get(bytes / 2);
  Pass last;
  double half_ns = 0;
  for (auto _ : state) {
    last = display_all(*file, stored);
    half_ns = display_all(*half, stored).ns;
    state.SetIterationTime(last.ns / 1e9);
  }
  const double exprs = static_cast<double>(file->exprs.size());
  state.counters["exprs"] = exprs;
  state.counters["shown"] = static_cast<double>(last.shown);
  state.counters["ns_per_expr"] = last.ns / exprs;
  state.counters["allocs_per_expr"] = static_cast<double>(last.allocations) / exprs;
  state.counters["time_2n_over_n"] = half_ns > 0 ? last.ns / half_ns : 0;
}

void BM_Stored(benchmark::State& state) { measure(state, static_cast<std::size_t>(state.range(0)) << 10, true); }
void BM_Walked(benchmark::State& state) { measure(state, static_cast<std::size_t>(state.range(0)) << 10, false); }
BENCHMARK(BM_Stored)->Arg(100)->Arg(1024)->Arg(3072)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Walked)->Arg(100)->Arg(1024)->Arg(3072)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- stress shapes over store expressions, which no stored type covers

void walk_once(benchmark::State& state, const StoreRef& store, ExprId start) {
  const AnalysisContext ctx = new_context(store, nullptr);
  bool shown = false;
  for (auto _ : state) {
    const Clock::time_point begin = Clock::now();
    shown = queries::expr_display_type(ctx, {}, start).has_value();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  state.counters["shown"] = shown ? 1 : 0;
}

// A chain of 100,000 links: the walk stops at depth 20,000 on grown stacks.
void BM_StoreChain(benchmark::State& state) {
  const auto links = static_cast<std::uint64_t>(state.range(0));
  testing::TestStoreBuilder builder;
  for (std::uint64_t i = 0; i < links; ++i) builder.expr(Expr::SameAs{ExprId::global(i + 1)});
  builder.expr(Expr::Constant{orvane::core::ValueType::number()});
  walk_once(state, builder.build(), ExprId::global(0));
}
BENCHMARK(BM_StoreChain)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Merges that all lead back to each other: `n` merges, each listing every other one.
void BM_StoreCycleThroughMerges(benchmark::State& state) {
  const auto n = static_cast<std::uint64_t>(state.range(0));
  testing::TestStoreBuilder builder;
  const ExprId number = builder.expr(Expr::Constant{orvane::core::ValueType::number()});
  for (std::uint64_t i = 0; i < n; ++i) {
    std::vector<ExprId> sources;
    for (std::uint64_t j = 0; j < n; ++j)
      if (j != i) sources.push_back(ExprId::global(1 + j));
    sources.push_back(number);
    builder.expr(Expr::BranchMerge{std::move(sources)});
  }
  walk_once(state, builder.build(), ExprId::global(1));
}
BENCHMARK(BM_StoreCycleThroughMerges)->Arg(3)->Arg(6)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A field read on an intersection of 50 classes, each declaring the field.
void BM_FieldReadOnIntersectionOf50Classes(benchmark::State& state) {
  testing::TestStoreBuilder builder;
  std::vector<orvane::core::ValueType> members;
  for (int i = 0; i < 50; ++i) {
    TableInfo table;
    FieldInfo field;
    field.ty = i % 2 == 0 ? orvane::core::ValueType::number() : orvane::core::ValueType::string();
    table.fields.insert_or_assign("f", field);
    members.push_back(orvane::core::ValueType::table(builder.class_table("C" + std::to_string(i), std::move(table))));
  }
  const ExprId receiver = builder.expr(Expr::Constant{orvane::core::ValueType::intersection(std::move(members))});
  const ExprId read = builder.expr(Expr::FieldAccess{receiver, "f", std::nullopt});
  walk_once(state, builder.build(), read);
}
BENCHMARK(BM_FieldReadOnIntersectionOf50Classes)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
