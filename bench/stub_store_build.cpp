// Benchmark: the stub-store build over the scan of the game API's annotation set (scanning
// excluded): time, peak resident-set growth, and the time of each step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/pre_globals/build_stub_store.hpp"
#include "engine/pre_globals/scanned_stubs.hpp"
#include "support/peak_rss.hpp"

namespace {

using namespace orvane::engine;
namespace fs = std::filesystem;

// The environment variable wins over the folder compiled in under the same name; an empty value
// counts as unset.
fs::path annotation_set() {
  const char* dir = std::getenv("ORVANE_ANNOTATIONS_DIR");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(ORVANE_ANNOTATIONS_DIR);
}

const pre_globals::testing::ScannedStubs& scanned() {
  // The scan runs once, on the first call, which the benchmark makes before its loop, so scanning
  // stays out of the timing.
  static const pre_globals::testing::ScannedStubs s = pre_globals::testing::scan_stub_folder(annotation_set());
  return s;
}

void BM_StubStoreBuild(benchmark::State& state) {
  const pre_globals::testing::ScannedStubs& input = scanned();
  if (input.files == 0) {
    state.SkipWithError("missing annotation set");
    return;
  }
  using Clock = std::chrono::steady_clock;
  std::map<std::string, double> step_ms;
  std::size_t runs = 0;
  // The peak has to be reset before the baseline is read, or an earlier peak, such as the scan's,
  // could count as growth. The peak_reset counter tells whether the reset worked.
  const bool peak_reset = orvane::bench::reset_peak_rss();
  const std::size_t rss_before = orvane::bench::rss_kib();
  for (auto _ : state) {
    Clock::time_point last = Clock::now();
    // Charges the time since the previous call to the step just ended: calls at 10 ms and 25 ms
    // record 10 and 15.
    auto after_step = [&](std::string_view step) {
      const Clock::time_point now = Clock::now();
      step_ms[std::string(step)] += std::chrono::duration<double, std::milli>(now - last).count();
      last = now;
    };
    analysis::model::PreResolvedGlobals store = pre_globals::build_stub_store_observed(
        input.globals, input.classes, input.aliases, {}, {}, after_step);
    benchmark::DoNotOptimize(store);
    ++runs;
    // Destroying the store isn't part of the build, so the clock stands still meanwhile.
    state.PauseTiming();
    { analysis::model::PreResolvedGlobals dropped = std::move(store); }
    state.ResumeTiming();
  }
  const std::size_t peak = orvane::bench::peak_rss_kib();
  // The sizes are unsigned, so a peak below the baseline must give 0 and not wrap round.
  state.counters["peak_rss_growth_MiB"] =
      static_cast<double>(peak > rss_before ? peak - rss_before : 0) / 1024.0;
  state.counters["peak_reset"] = peak_reset ? 1 : 0;
  state.counters["globals"] = static_cast<double>(input.globals.size());
  state.counters["classes"] = static_cast<double>(input.classes.size());
  // The sums cover all runs, so dividing gives the mean per build.
  for (const auto& [step, ms] : step_ms) state.counters["ms " + step] = ms / static_cast<double>(runs);
}
BENCHMARK(BM_StubStoreBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
