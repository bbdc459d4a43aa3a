// Workspace scan plus index build (collection on the pool, then the per-file tables and the
// per-file pass) of a generated add-on folder, and the same through start-up's steps up to the
// first workspace globals, on a pool of 8 threads unless ORVANE_LS_THREADS says otherwise.
// ORVANE_BENCH_INDEX_FILES sets the module count (default 1000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/config/config_set.hpp"
#include "support/indexed_workspace.hpp"
#include "workspace/discovery/discover_workspace_files.hpp"
#include "workspace/scan/build_workspace_index.hpp"
#include "workspace/scan/workspace_collection.hpp"
#include "workspace/worker_pool.hpp"

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;

const bench::GeneratedWorkspace& workspace() {
  static const bench::GeneratedWorkspace w("workspace_index");
  return w;
}

void run(benchmark::State& state, const engine::annotations::GlobalCreators& creators) {
  const auto& w = workspace();
  const engine::annotations::StubScanIndex stubs;
  std::size_t files = 0;
  for (auto _ : state) {
    engine::config::ConfigSet config;
    auto collection = workspace::collect_workspace_files({w.root}, config, nullptr);
    files = collection.lua_scans.size();
    auto index = workspace::build_workspace_index(std::move(collection), stubs, creators, config);
    benchmark::DoNotOptimize(index);
  }
  state.counters["files"] = static_cast<double>(files);
  state.counters["threads"] = static_cast<double>(workspace::worker_pool().max_concurrency());
}

void BM_ScanAndIndex(benchmark::State& state) { run(state, {}); }

// The collection alone: reading, parsing and the declaration scans.
void BM_CollectOnly(benchmark::State& state) {
  const auto& w = workspace();
  for (auto _ : state) {
    engine::config::ConfigSet config;
    auto collection = workspace::collect_workspace_files({w.root}, config, nullptr);
    benchmark::DoNotOptimize(collection);
  }
}
BENCHMARK(BM_CollectOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Discovery alone: the walk and the configuration it loads.
void BM_DiscoverOnly(benchmark::State& state) {
  const auto& w = workspace();
  for (auto _ : state) {
    engine::config::ConfigSet config;
    auto files = workspace::discover_workspace_files({w.root}, config);
    benchmark::DoNotOptimize(files);
  }
}
BENCHMARK(BM_DiscoverOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ScanAndIndexWithCreators(benchmark::State& state) { run(state, {{"CreateFrame", 2}}); }

BENCHMARK(BM_ScanAndIndex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanAndIndexWithCreators)->Unit(benchmark::kMillisecond)->UseRealTime();

// Start-up's steps through the server's own services, over the build's packed stubs as the
// server loads them: walk and configuration, index build, adoption into the state with the
// merged tables, then the first workspace globals. The globals build's share is reported apart
// as `globals_ms`.
void BM_ScanIndexAndFirstGlobals(benchmark::State& state) {
  const auto& w = workspace();
  double globals_seconds = 0;
  std::size_t files = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto server = bench::fresh_state(w.root, bench::packed_stub_provider());
    state.ResumeTiming();
    bench::collect_and_configure(*server);
    auto index = server->services.indexer->build_workspace_index(
        server->scan, server->config.get(),
        workspace::IndexBuildInputs{&server->stub_index, &server->global_creators, server->open_texts});
    files = index.files;
    server::lsp::adopt_workspace_index(*server, std::move(index));
    server->workspace_globals = server->stub_store;
    const auto before = Clock::now();
    server->rebuild_workspace_globals();
    globals_seconds += std::chrono::duration<double>(Clock::now() - before).count();
    benchmark::DoNotOptimize(server->workspace_globals);
    state.PauseTiming();
    if (server->workspace_globals == server->stub_store) state.SkipWithError("the globals build failed");
    server.reset();
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(files);
  state.counters["globals_ms"] = 1000.0 * globals_seconds / static_cast<double>(state.iterations());
  state.counters["threads"] = static_cast<double>(workspace::worker_pool().max_concurrency());
}
BENCHMARK(BM_ScanIndexAndFirstGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::run_benchmarks_on_eight_threads(argc, argv);
}
