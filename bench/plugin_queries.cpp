// The plug-in queries over analysed files: the snapshot (a view, it copies nothing), the lookup
// index per 100 KB of source on generated add-on modules and a 10,000-line module, and the
// locals and field-write queries on a file of 100,000 locals.
//
// Run: cmake --build build-bench --target orvane_bench_plugin_queries, then
// build-bench/bench/orvane_bench_plugin_queries.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/analysis/ir/analysis_options.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "server/plugins/query/accesses.hpp"
#include "server/plugins/query/locals.hpp"
#include "server/plugins/query/plugin_index.hpp"
#include "server/plugins/query/plugin_snapshot.hpp"
#include "support/addon_folder.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane;
namespace query = server::plugins::query;
using engine::analysis::FileAnalysis;

// The source size is kept because the text itself is gone once analyse returns, and run_index
// needs it to scale its times.
struct Analysed {
  std::size_t bytes = 0;
  FileAnalysis file;
};

std::unique_ptr<Analysed> analyse(const std::string& text) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  auto store = std::make_shared<const engine::analysis::model::PreResolvedGlobals>();
  // The value is moved into its heap place here, and snapshots are built from it later. This order
  // matters, as a snapshot is a view and would not follow a move of the file.
  return std::make_unique<Analysed>(
      Analysed{text.size(), engine::analysis::pipeline::analyze_file(tree, store, engine::analysis::ir::AnalysisOptions{})});
}

const Analysed& module_file() {
  static const std::unique_ptr<Analysed> file = [] {
    bench::AddonFolderShape shape;
    shape.cross_file = true;
    std::string text;
    // Joins 20 modules into one source that is analysed as a single file. The added line feed
    // keeps the last line of one module from running into the first line of the next.
    for (std::size_t i = 0; i < 20; ++i) text += bench::addon_module_text(shape, i) + "\n";
    return analyse(text);
  }();
  return *file;
}

const Analysed& large_module_file() {
  static const std::unique_ptr<Analysed> file = [] {
    bench::AddonFolderShape shape;
    shape.cross_file = true;
    // Equal bounds fix the module at 10,000 lines, so source_KB and the times stay comparable
    // between runs.
    shape.min_lines = 10'000;
    shape.max_lines = 10'000;
    return analyse(bench::addon_module_text(shape, 7));
  }();
  return *file;
}

const Analysed& many_locals_file() {
  static const std::unique_ptr<Analysed> file = [] {
    std::string text = "local t = {}\n";
    for (int i = 0; i < 100'000; ++i) {
      const std::string name = "v" + std::to_string(i);
      // For i = 123 the line is "local v123 = {} v123.x = 123 t.f23 = v123". Each v local thus
      // gets one field write of its own, while t collects 100,000 writes spread over 50 field
      // names, 2,000 for each name. Together with t the file has 100,001 locals.
      text += "local " + name + " = {} " + name + ".x = " + std::to_string(i) + " t.f" + std::to_string(i % 50) +
              " = " + name + "\n";
    }
    return analyse(text);
  }();
  return *file;
}

// The analysis is finished before the loop starts, so only the making of the view is timed.
void BM_BuildPluginSnapshot(benchmark::State& state) {
  const Analysed& a = large_module_file();
  for (auto _ : state) {
    query::PluginSnapshot snapshot = query::build_plugin_snapshot(a.file, nullptr);
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_BuildPluginSnapshot);

// The index is rebuilt from one snapshot in each iteration. per_100KB is an inverted rate, elapsed
// time divided by the amount of source handled: 10 iterations over 200,000 bytes give 20 units,
// and 4 seconds spent on them come out as 0.2 seconds per unit.
void run_index(benchmark::State& state, const Analysed& a) {
  const query::PluginSnapshot snapshot = query::build_plugin_snapshot(a.file, nullptr);
  for (auto _ : state) {
    query::PluginIndex index = query::build_plugin_index(snapshot);
    benchmark::DoNotOptimize(index);
  }
  // Time per 100 KB of source: the iteration time scaled by this counter.
  state.counters["per_100KB"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(a.bytes) / 100'000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Divides by 1000 and not 1024, to agree with the 100,000 bytes that per_100KB counts as 100 KB.
  state.counters["source_KB"] = static_cast<double>(a.bytes) / 1000.0;
}
void BM_BuildPluginIndexModules(benchmark::State& state) { run_index(state, module_file()); }
void BM_BuildPluginIndexLargeModule(benchmark::State& state) { run_index(state, large_module_file()); }
BENCHMARK(BM_BuildPluginIndexModules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPluginIndexLargeModule)->Unit(benchmark::kMillisecond);

// One snapshot serves all iterations, so its construction is not part of the measured time.
void BM_FindMatchingLocals(benchmark::State& state) {
  const Analysed& a = many_locals_file();
  const query::PluginSnapshot snapshot = query::build_plugin_snapshot(a.file, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(query::find_matching_locals(snapshot, std::nullopt, "table"));
}
BENCHMARK(BM_FindMatchingLocals)->Unit(benchmark::kMillisecond);

// Asks for the writes of one local at a time, over the whole list in each iteration. The list and
// the index are made before the loop, as otherwise the first iteration alone would pay for them.
void BM_FieldWritesOfEveryLocal(benchmark::State& state) {
  const Analysed& a = many_locals_file();
  const query::PluginSnapshot snapshot = query::build_plugin_snapshot(a.file, nullptr);
  const std::vector<std::uint64_t> locals = query::find_matching_locals(snapshot, std::nullopt, "table");
  (void)snapshot.index();  // built once, as the first query of a run builds it
  // The sum is handed to DoNotOptimize after the loop, which keeps the compiler from dropping
  // calls whose results are otherwise unused.
  std::size_t writes = 0;
  for (auto _ : state) {
    for (const std::uint64_t local : locals) writes += query::field_writes_of(snapshot, local).size();
  }
  benchmark::DoNotOptimize(writes);
  state.counters["locals"] = static_cast<double>(locals.size());
  // The inverted rate gives the time of a single call: 2 iterations over 100,000 locals in 1
  // second make 5 microseconds.
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * locals.size()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FieldWritesOfEveryLocal)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
