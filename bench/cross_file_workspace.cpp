// Benchmark: every file of a generated workspace (cross-file globals, classes written from
// several files, methods, cyclic groups) analysed on 8 plain threads (and on one) from a cold cross-file
// cache, at 50, 200 and 1,000 files; and the same run over a layer whose writer maps are empty,
// so that no question reaches another file. Counter: on-demand file analyses (total, per file).
// Run: cmake --build build --target orvane_bench_cross_file_workspace, then
// build/bench/orvane_bench_cross_file_workspace.
#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "engine/analysis/cross_file/generated_workspace.hpp"
#include "engine/analysis/cross_file/scanned_workspace.hpp"
#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"

namespace {

using namespace orvane::engine::analysis;
using cross_file::ScannedWorkspace;

const ScannedWorkspace& workspace(std::size_t files) {
  static std::map<std::size_t, std::unique_ptr<ScannedWorkspace>> built;
  auto& slot = built[files];
  if (!slot) slot = std::make_unique<ScannedWorkspace>(cross_file::generated_workspace(files).files);
  return *slot;
}

// Every file analysed once; threads take files from one counter.
void analyse_every_file(const ScannedWorkspace& ws, const model::StoreRef& store, unsigned thread_count) {
  const std::vector<std::string>& paths = ws.relative_paths();
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < paths.size(); i = next.fetch_add(1)) {
      auto analysis = cross_file::analyze_workspace_file(store, ws.path_of(paths[i]));
      benchmark::DoNotOptimize(analysis);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < thread_count; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
}

void run(benchmark::State& state, bool with_writers) {
  // As the programs do at start: analyses answer cross-file questions.
  deferred::install_cross_file_resolution();
  const ScannedWorkspace& ws = workspace(static_cast<std::size_t>(state.range(0)));
  const auto thread_count = static_cast<unsigned>(state.range(1));
  std::uint64_t on_demand = 0;
  std::uint64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new layer each time: a new, empty cross-file cache.
    model::StoreRef store = with_writers ? ws.fresh_store() : ws.store_without_writers();
    state.ResumeTiming();
    analyse_every_file(ws, store, thread_count);
    state.PauseTiming();
    on_demand += deferred::deferred_state_of(*store)->file_analysis_count();
    ++runs;
    store.reset();
    state.ResumeTiming();
  }
  const double files = static_cast<double>(ws.relative_paths().size());
  state.counters["file_analysis_count"] = static_cast<double>(on_demand) / static_cast<double>(runs);
  state.counters["per_file"] = static_cast<double>(on_demand) / static_cast<double>(runs) / files;
  state.counters["files"] = files;
}

void BM_CrossFileWorkspace(benchmark::State& state) { run(state, true); }
void BM_CrossFileWorkspaceWithoutWriters(benchmark::State& state) { run(state, false); }

// Arguments: files, threads. One thread shows the work itself; eight the contention too.
void sizes(benchmark::internal::Benchmark* b) {
  for (const int threads : {8, 1})
    for (const int files : {50, 200, 1000}) b->Args({files, threads});
  // Process CPU time: the workers' time, which load on a shared machine inflates less than wall time.
  b->ArgNames({"files", "threads"})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_CrossFileWorkspace)->Apply(sizes);
BENCHMARK(BM_CrossFileWorkspaceWithoutWriters)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
