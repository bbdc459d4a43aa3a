// Workspace scan plus index build (collection on the pool, then the per-file tables and the
// per-file pass) of a generated add-on folder, on a pool of 8 threads unless ORVANE_LS_THREADS
// says otherwise. ORVANE_BENCH_INDEX_FILES sets the module count (default 1000).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/config/config_set.hpp"
#include "server/lsp/worker_pool.hpp"
#include "server/lsp/workspace_scan/build_workspace_index.hpp"
#include "server/lsp/workspace_scan/discover_workspace_files.hpp"
#include "server/lsp/workspace_scan/workspace_collection.hpp"
#include "support/addon_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;

struct Workspace {
  fs::path root;
  bench::AddonFolder folder;
  Workspace() {
    root = fs::temp_directory_path() / ("orvane_bench_workspace_index_" + std::to_string(::getpid()));
    bench::AddonFolderShape shape;
    shape.modules = bench::module_count_from_env("ORVANE_BENCH_INDEX_FILES", 1000);
    folder = bench::write_addon_folder(root, shape);
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

const Workspace& workspace() {
  static const Workspace w;
  return w;
}

void run(benchmark::State& state, const engine::annotations::GlobalCreators& creators) {
  const Workspace& w = workspace();
  const engine::annotations::StubScanIndex stubs;
  std::size_t files = 0;
  for (auto _ : state) {
    engine::config::ConfigSet config;
    auto collection = server::lsp::collect_workspace_files({w.root}, config, nullptr);
    files = collection.lua_scans.size();
    auto index = server::lsp::build_workspace_index(std::move(collection), stubs, creators, config);
    benchmark::DoNotOptimize(index);
  }
  state.counters["files"] = static_cast<double>(files);
  state.counters["threads"] = static_cast<double>(server::lsp::worker_pool().max_concurrency());
}

void BM_ScanAndIndex(benchmark::State& state) { run(state, {}); }

// The collection alone: reading, parsing and the declaration scans.
void BM_CollectOnly(benchmark::State& state) {
  const Workspace& w = workspace();
  for (auto _ : state) {
    engine::config::ConfigSet config;
    auto collection = server::lsp::collect_workspace_files({w.root}, config, nullptr);
    benchmark::DoNotOptimize(collection);
  }
}
BENCHMARK(BM_CollectOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Discovery alone: the walk and the configuration it loads.
void BM_DiscoverOnly(benchmark::State& state) {
  const Workspace& w = workspace();
  for (auto _ : state) {
    engine::config::ConfigSet config;
    auto files = server::lsp::discover_workspace_files({w.root}, config);
    benchmark::DoNotOptimize(files);
  }
}
BENCHMARK(BM_DiscoverOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ScanAndIndexWithCreators(benchmark::State& state) { run(state, {{"CreateFrame", 2}}); }

BENCHMARK(BM_ScanAndIndex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanAndIndexWithCreators)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The pool reads its size once, on first use.
  ::setenv(std::string(server::lsp::kWorkerThreadsVariable).c_str(), "8", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
