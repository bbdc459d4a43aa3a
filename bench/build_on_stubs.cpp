// Benchmark: the workspace layer's build over the stub store of the game API's annotation set,
// with the scans of generated add-ons (scanning excluded): time by step, the stub elements each
// vector copied, the layer's own bytes per workspace file, and the clone's four map copies.
// A step the build runs beside another on the pool (the clone, the build context, the class
// indexes, the writer maps) counts in the step it runs beside: on one core their sum is the build.
// The add-on sizes come from ORVANE_BENCH_MODULES (one size) or default to 200 and 1,000 files.
// Run: cmake --build build/release --target orvane_bench_build_on_stubs, then
// build/release/bench/orvane_bench_build_on_stubs (ORVANE_ANNOTATIONS_DIR names another set).
#include <benchmark/benchmark.h>
#include <tbb/parallel_invoke.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/pre_globals/scanned_stubs.hpp"
#include "engine/pre_globals/workspace/build_on_stubs.hpp"
#include "support/addon_folder.hpp"
#include "support/allocation_counter.hpp"

namespace {

using namespace orvane::engine;
namespace fs = std::filesystem;
using analysis::model::PreResolvedGlobals;
using pre_globals::testing::ScannedStubs;

fs::path annotation_set() {
  const char* dir = std::getenv("ORVANE_ANNOTATIONS_DIR");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(ORVANE_ANNOTATIONS_DIR);
}

// The stub store as the server holds it: built once, its vectors frozen into shared bases.
const PreResolvedGlobals* stub_store() {
  static const std::unique_ptr<PreResolvedGlobals> store = [] {
    const ScannedStubs scanned = pre_globals::testing::scan_stub_folder(annotation_set());
    if (scanned.files == 0) return std::unique_ptr<PreResolvedGlobals>();
    PreResolvedGlobals built = pre_globals::testing::build_scanned(scanned);
    // As the blob loader hands it over: its own functions end where the workspace's begin.
    built.stub_functions_end = built.functions.len();
    return std::make_unique<PreResolvedGlobals>(std::move(built));
  }();
  return store.get();
}

// The generated add-on's modules scanned as the workspace scan would, in module order.
ScannedStubs scan_addon(std::size_t modules) {
  orvane::bench::AddonFolderShape shape;
  shape.modules = modules;
  ScannedStubs out;
  for (std::size_t i = 0; i < modules; ++i) {
    const fs::path path = fs::path("Modules") / ("Module" + std::to_string(i) + ".lua");
    const std::string text = orvane::bench::addon_module_text(shape, i);
    ++out.files;
    orvane::engine::pre_globals::testing::scan_stub_text(out, path, text);
  }
  return out;
}

const ScannedStubs& addon(std::size_t modules) {
  static std::map<std::size_t, ScannedStubs> cache;
  auto it = cache.find(modules);
  if (it == cache.end()) it = cache.emplace(modules, scan_addon(modules)).first;
  return it->second;
}

void BM_BuildOnStubs(benchmark::State& state) {
  const PreResolvedGlobals* stub = stub_store();
  if (stub == nullptr) {
    state.SkipWithError("missing annotation set");
    return;
  }
  const ScannedStubs& input = addon(static_cast<std::size_t>(state.range(0)));
  using Clock = std::chrono::steady_clock;
  std::map<std::string, double> step_ms;
  // The bytes each step leaves held and the allocations it makes, from one counted run before
  // the timed ones, which run without the counting allocator's cost, as the server builds.
  std::map<std::string, std::ptrdiff_t> step_bytes;
  std::map<std::string, std::size_t> step_allocations;
  std::size_t runs = 0;
  std::ptrdiff_t layer_bytes = 0;
  std::size_t copies[5] = {};
  std::uint64_t added[5] = {};
  {
    const std::ptrdiff_t live_before = orvane::bench::live_bytes();
    std::ptrdiff_t live_last = live_before;
    std::size_t allocations_last = orvane::bench::allocations();
    auto count_step = [&](std::string_view step) {
      const std::ptrdiff_t live = orvane::bench::live_bytes();
      const std::size_t allocations = orvane::bench::allocations();
      step_bytes[std::string(step)] = live - live_last;
      step_allocations[std::string(step)] = allocations - allocations_last;
      live_last = live;
      allocations_last = allocations;
    };
    PreResolvedGlobals layer = pre_globals::workspace::build_on_stubs_observed(
        *stub, input.globals, input.classes, input.aliases, false, {}, {}, count_step);
    layer_bytes = orvane::bench::live_bytes() - live_before;
    copies[0] = layer.scopes.copy_count();
    copies[1] = layer.symbols.copy_count();
    copies[2] = layer.functions.copy_count();
    copies[3] = layer.exprs.copy_count();
    copies[4] = layer.tables.copy_count();
    added[0] = layer.scopes.len() - stub->scopes.len();
    added[1] = layer.symbols.len() - stub->symbols.len();
    added[2] = layer.functions.len() - stub->functions.len();
    added[3] = layer.exprs.len() - stub->exprs.len();
    added[4] = layer.tables.len() - stub->tables.len();
  }
  orvane::bench::set_counting(false);
  for (auto _ : state) {
    Clock::time_point last = Clock::now();
    auto after_step = [&](std::string_view step) {
      const Clock::time_point now = Clock::now();
      step_ms[std::string(step)] += std::chrono::duration<double, std::milli>(now - last).count();
      last = Clock::now();
    };
    PreResolvedGlobals layer = pre_globals::workspace::build_on_stubs_observed(
        *stub, input.globals, input.classes, input.aliases, false, {}, {}, after_step);
    benchmark::DoNotOptimize(layer);
    ++runs;
    state.PauseTiming();
    { PreResolvedGlobals dropped = std::move(layer); }
    state.ResumeTiming();
  }
  orvane::bench::set_counting(true);
  state.counters["files"] = static_cast<double>(input.files);
  state.counters["globals"] = static_cast<double>(input.globals.size());
  state.counters["classes"] = static_cast<double>(input.classes.size());
  state.counters["layer_KiB_per_file"] = static_cast<double>(layer_bytes) / 1024.0 / static_cast<double>(input.files);
  const char* vectors[5] = {"scopes", "symbols", "functions", "exprs", "tables"};
  for (int i = 0; i < 5; ++i) {
    state.counters[std::string("copied ") + vectors[i]] = static_cast<double>(copies[i]);
    state.counters[std::string("added ") + vectors[i]] = static_cast<double>(added[i]);
  }
  for (const auto& [step, ms] : step_ms) state.counters["ms " + step] = ms / static_cast<double>(runs);
  for (const auto& [step, bytes] : step_bytes) state.counters["KiB " + step] = static_cast<double>(bytes) / 1024.0;
  for (const auto& [step, count] : step_allocations) state.counters["allocs " + step] = static_cast<double>(count);
}

// The sizes to build: ORVANE_BENCH_MODULES alone when set, else 200 and 1,000 files.
void addon_sizes(benchmark::internal::Benchmark* b) {
  const std::size_t only = orvane::bench::module_count_from_env("ORVANE_BENCH_MODULES", 0);
  if (only != 0) {
    b->Arg(static_cast<std::int64_t>(only));
    return;
  }
  b->Arg(200)->Arg(1000);
}
BENCHMARK(BM_BuildOnStubs)->Apply(addon_sizes)->Unit(benchmark::kMillisecond)->Iterations(20);

// The four largest maps copied as the clone copies them, and their sizes.
void BM_CloneMapCopies(benchmark::State& state) {
  const PreResolvedGlobals* stub = stub_store();
  if (stub == nullptr) {
    state.SkipWithError("missing annotation set");
    return;
  }
  for (auto _ : state) {
    pre_globals::workspace::WorkspaceBuilder copy;
    tbb::parallel_invoke(
        [&] {
          tbb::parallel_invoke([&] { copy.classes = stub->classes; }, [&] { copy.aliases = stub->aliases; });
        },
        [&] {
          tbb::parallel_invoke([&] { copy.scope0_symbols = stub->scope0_symbols; },
                               [&] { copy.framexml_scope0_symbols = stub->framexml_scope0_symbols; });
        });
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    { pre_globals::workspace::WorkspaceBuilder dropped = std::move(copy); }
    state.ResumeTiming();
  }
  state.counters["classes"] = static_cast<double>(stub->classes.size());
  state.counters["aliases"] = static_cast<double>(stub->aliases.size());
  state.counters["scope0_symbols"] = static_cast<double>(stub->scope0_symbols.size());
  state.counters["framexml_scope0_symbols"] = static_cast<double>(stub->framexml_scope0_symbols.size());
}
BENCHMARK(BM_CloneMapCopies)->Unit(benchmark::kMillisecond)->Iterations(20);

// The whole clone: the map copies plus the shared vectors and location maps.
void BM_CloneStubStore(benchmark::State& state) {
  const PreResolvedGlobals* stub = stub_store();
  if (stub == nullptr) {
    state.SkipWithError("missing annotation set");
    return;
  }
  for (auto _ : state) {
    pre_globals::workspace::WorkspaceBuilder copy = pre_globals::workspace::clone_stub_store(*stub, false);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    { pre_globals::workspace::WorkspaceBuilder dropped = std::move(copy); }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CloneStubStore)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
