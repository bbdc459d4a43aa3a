// The shared deferred cache under load: probes of one hot key from 1 and 8 threads, probes
// alongside a writer that invalidates and re-inserts, and invalidation over 100,000 entries.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/deferred/probes.hpp"

namespace {

using namespace orvane::engine::analysis::deferred;
using orvane::core::ValueType;

const DeferredKey kHotKey = DeferredKey::file("addon/core/writer.lua");

// A table shape of a thousand fields, each a small union: too large to rebuild on a probe.
ValueType big_shape() {
  std::vector<orvane::core::TableShapeField> fields;
  for (int i = 0; i < 1000; ++i) {
    fields.push_back({"field_" + std::to_string(i),
                      ValueType::union_of({ValueType::number(), ValueType::string_literal("v" + std::to_string(i))})});
  }
  return ValueType::table_shape(orvane::core::TableShape::create(std::move(fields), {}));
}

// Symbol 1 holds a scalar type; symbol 2 a union, whose plain copy bumps one shared
// reference count; symbol 3 a large table shape.
DeferredEntry hot_entry(std::string source) {
  auto harvest = std::make_shared<FileHarvest>();
  harvest->global_types[1] = ValueType::number();
  harvest->global_types[2] = ValueType::union_of({ValueType::number(), ValueType::string()});
  static const ValueType big = big_shape();
  harvest->global_types[3] = big;
  PathSet depends_on{source};
  return DeferredEntry{HarvestRef::of_file(std::move(harvest)), {}, std::move(depends_on),
                       std::make_shared<const std::vector<std::string>>(std::vector<std::string>{std::move(source)})};
}

DeferredState& hot_state() {
  static DeferredState* state = [] {
    auto* s = new DeferredState();
    s->store_entry(kHotKey, hot_entry(kHotKey.text));
    return s;
  }();
  return *state;
}

// Probes per second of one hot key at 1 and 8 threads; the argument picks the symbol.
void BM_ProbeHotKey(benchmark::State& state) {
  DeferredState& cache = hot_state();
  const auto symbol = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    auto result = probe_global_type(cache, kHotKey, nullptr, symbol);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProbeHotKey)->Arg(1)->Arg(2)->Arg(3)->Threads(1)->Threads(8)->UseRealTime();

// Eight readers probe the hot key while this thread invalidates its writer file and stores
// the entry again; the writer's rate shows it is not starved.
void BM_ProbesWhileWriting(benchmark::State& state) {
  DeferredState cache;
  cache.store_entry(kHotKey, hot_entry(kHotKey.text));
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> probes{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 8; ++i) {
    readers.emplace_back([&] {
      std::uint64_t local = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        auto result = probe_global_type(cache, kHotKey, nullptr, 1);
        benchmark::DoNotOptimize(result);
        ++local;
      }
      probes.fetch_add(local);
    });
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    cache.invalidate_file(kHotKey.text);
    cache.store_entry(kHotKey, hot_entry(kHotKey.text));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stop = true;
  for (auto& reader : readers) reader.join();
  state.counters["writes_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) / seconds);
  state.counters["probes_per_s"] = benchmark::Counter(static_cast<double>(probes.load()) / seconds);
}
BENCHMARK(BM_ProbesWhileWriting)->UseRealTime()->MinTime(1.0);

// One invalidation over a cache of 100,000 keys, one entry each; the dropped entry is put back.
void BM_InvalidateAmong100k(benchmark::State& state) {
  DeferredState cache;
  for (int i = 0; i < 100'000; ++i) {
    std::string path = "addon/module_" + std::to_string(i) + ".lua";
    cache.store_entry(DeferredKey::file(path), hot_entry(path));
  }
  const std::string victim = "addon/module_500.lua";
  for (auto _ : state) {
    cache.invalidate_file(victim);
    state.PauseTiming();
    cache.store_entry(DeferredKey::file(victim), hot_entry(victim));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InvalidateAmong100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
