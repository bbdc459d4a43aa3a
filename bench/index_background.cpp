// The background upkeep of the generated 1,000-file workspace: the display refresh's globals
// build from its copied inputs, the warm pass over every file (files per second), and the
// unused-function check's gathering on the main loop and its conversion off it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/worker_pool_size.hpp"
#include "server/lsp/background/warm_pass.hpp"
#include "server/lsp/crossfile/crossfile_check.hpp"
#include "server/lsp/crossfile/warm_reference_merge.hpp"
#include "server/lsp/main_loop/warm_up.hpp"
#include "support/indexed_workspace.hpp"
#include "workspace/background/warm_pool.hpp"
#include "workspace/globals/globals_inputs.hpp"
#include "workspace/worker_pool.hpp"

namespace {

using namespace orvane;
namespace lsp = server::lsp;

struct Indexed {
  bench::GeneratedWorkspace workspace{"index_background"};
  std::unique_ptr<lsp::ServerState> state = bench::start_indexed_state(workspace.root);
};

Indexed& indexed() {
  static Indexed w;
  return w;
}

tbb::task_arena& warm_pool() {
  return workspace::warm_thread_pool(workspace::warm_thread_count(platform::worker_thread_count()));
}

// The refresh's input snapshot, taken on the main loop.
void BM_DisplayRefreshSnapshot(benchmark::State& state) {
  auto& w = indexed();
  for (auto _ : state) {
    auto inputs = w.state->collect_globals_inputs();
    benchmark::DoNotOptimize(inputs);
  }
}
BENCHMARK(BM_DisplayRefreshSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

// The refresh thread's build from that snapshot.
void BM_DisplayRefreshBuild(benchmark::State& state) {
  auto& w = indexed();
  const auto inputs = w.state->collect_globals_inputs();
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = inputs;
    state.ResumeTiming();
    auto built = workspace::build_workspace_globals(std::move(copy));
    benchmark::DoNotOptimize(built);
    if (!built) state.SkipWithError("the globals build failed");
  }
}
BENCHMARK(BM_DisplayRefreshBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// A full warm: every workspace file analysed on the warm pool, with its reference record.
void BM_WarmPass(benchmark::State& state) {
  auto& w = indexed();
  const lsp::WarmSnapshot snapshot = lsp::snapshot_for_warm(*w.state, std::nullopt);
  std::size_t analysed = 0;
  for (auto _ : state) {
    auto outcome = lsp::warm_pass(warm_pool(), snapshot, lsp::abandonment_test(snapshot));
    analysed = outcome.references ? outcome.references->records.size() : 0;
    if (!outcome.complete) state.SkipWithError("the warm pass did not complete");
    benchmark::DoNotOptimize(outcome);
  }
  state.counters["files"] = static_cast<double>(snapshot.files.size());
  state.counters["analysed"] = static_cast<double>(analysed);
  state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(snapshot.files.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
  state.counters["warm_threads"] = static_cast<double>(warm_pool().max_concurrency());
}
BENCHMARK(BM_WarmPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The state after one full warm whose references were merged: the check is due for every file.
lsp::ServerState& warmed_state() {
  static lsp::ServerState* warmed = [] {
    auto& w = indexed();
    const lsp::WarmSnapshot snapshot = lsp::snapshot_for_warm(*w.state, std::nullopt);
    auto outcome = lsp::warm_pass(warm_pool(), snapshot, lsp::abandonment_test(snapshot));
    if (outcome.references) lsp::merge_warm_references(*w.state, *outcome.references);
    return w.state.get();
  }();
  return *warmed;
}

void make_check_due(lsp::ServerState& s) {
  s.crossfile_wanted = true;
  s.crossfile_recheck_all = true;
  s.crossfile_running = false;
  s.warm_in_flight = false;
}

// The main loop's part: the unused-function search over the reference index and the work list.
void BM_UnusedFunctionGather(benchmark::State& state) {
  auto& s = warmed_state();
  std::size_t items = 0;
  std::size_t candidates = 0;
  for (auto _ : state) {
    make_check_due(s);
    auto gathered = lsp::gather_crossfile_check_inputs(s);
    if (!gathered) {
      state.SkipWithError("no check was due");
      break;
    }
    items = gathered->size();
    candidates = 0;
    for (const auto& item : *gathered) candidates += item.candidates.size();
    benchmark::DoNotOptimize(gathered);
  }
  state.counters["references_ready"] = s.references_ready ? 1 : 0;
  state.counters["items"] = static_cast<double>(items);
  state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(BM_UnusedFunctionGather)->Unit(benchmark::kMillisecond)->UseRealTime();

// The check thread's part: the candidates turned into per-file diagnostics.
void BM_UnusedFunctionConvert(benchmark::State& state) {
  auto& s = warmed_state();
  make_check_due(s);
  const auto gathered = lsp::gather_crossfile_check_inputs(s);
  if (!gathered) {
    state.SkipWithError("no check was due");
    return;
  }
  const auto config = s.shared_config_set();
  for (auto _ : state) {
    auto converted = lsp::convert_unused_function_results(*gathered, *config);
    if (!converted) state.SkipWithError("the conversion failed");
    benchmark::DoNotOptimize(converted);
  }
  state.counters["items"] = static_cast<double>(gathered->size());
}
BENCHMARK(BM_UnusedFunctionConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::run_benchmarks_on_eight_threads(argc, argv);
}
