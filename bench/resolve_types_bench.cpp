// Type resolution alone (resolve_types after an untimed IR build): generated add-on files of
// 10 KB to 3 MB with per-file p50, p95 and max, and stress shapes (long call chains, deep
// nesting, copy chains with and against visiting order, a union of 1,000 tables), with
// resolve_expr calls, memo hit rate and whole-memo clears, iterations and inner passes, the
// bytes a context and its FileAnalysis hold, and limit hits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/resolve/fixpoint_driver.hpp"
#include "support/addon_corpus.hpp"
#include "support/allocation_counter.hpp"
#include "support/percentile.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::syntax::SyntaxTree;
using Clock = std::chrono::steady_clock;
using orvane::bench::percentile;

// Each run repeats the untimed IR build, so a time-driven iteration count would spend its
// time there: every benchmark runs a fixed number of times.
constexpr benchmark::IterationCount REPEATS = 3;

StoreRef empty_store() {
  static const StoreRef store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  return store;
}

std::shared_ptr<const SyntaxTree> parse(const std::string& text) {
  return std::make_shared<const SyntaxTree>(orvane::syntax::parser::parse(text));
}

// Per file: resolution time and what the resolution did.
struct FileRun {
  double ms = 0;
  std::uint64_t resolve_expr_calls = 0;
  std::uint64_t memo_hits = 0;
  std::uint64_t memo_clears = 0;
  std::uint32_t iterations = 0;
  std::uint64_t inner_passes = 0;
  std::ptrdiff_t context_bytes = 0;
  std::ptrdiff_t result_bytes = 0;
  bool limit_hit = false;
};

FileRun run_file(const std::shared_ptr<const SyntaxTree>& tree) {
  FileRun run;
  const std::ptrdiff_t before = orvane::bench::live_bytes();
  AnalysisContext ctx = pipeline::built_context(tree, empty_store(), {});
  const Clock::time_point start = Clock::now();
  const resolve::FixpointReport report = resolve::run_fixpoint(ctx, resolve::FixpointStages{});
  run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  run.context_bytes = orvane::bench::live_bytes() - before;
  run.resolve_expr_calls = ctx.resolve_state.resolve_expr_calls;
  run.memo_hits = ctx.resolve_state.memo_hits;
  run.memo_clears = ctx.resolve_state.memo_clears;
  run.iterations = report.iterations;
  run.inner_passes = ctx.resolve_state.inner_passes;
  run.limit_hit = ctx.incomplete_reason.has_value();
  const FileAnalysis result = into_result(std::move(ctx));
  run.result_bytes = orvane::bench::live_bytes() - before;
  return run;
}

// Every benchmark iteration resolves each file once; the counters summarise all runs.
void measure(benchmark::State& state, const std::vector<std::string>& texts) {
  std::vector<std::shared_ptr<const SyntaxTree>> trees;
  std::size_t bytes = 0;
  for (const std::string& t : texts) {
    trees.push_back(parse(t));
    bytes += t.size();
  }
  std::vector<double> times;
  std::uint64_t calls = 0;
  std::uint64_t total_calls = 0;
  std::uint64_t total_hits = 0;
  std::uint64_t max_clears = 0;
  std::uint32_t max_iterations = 0;
  std::uint64_t max_inner_passes = 0;
  std::ptrdiff_t max_context = 0;
  std::ptrdiff_t max_result = 0;
  std::size_t limit_hits = 0;
  for (auto _ : state) {
    double total = 0;
    for (const auto& tree : trees) {
      const FileRun run = run_file(tree);
      times.push_back(run.ms);
      total += run.ms;
      calls = std::max(calls, run.resolve_expr_calls);
      total_calls += run.resolve_expr_calls;
      total_hits += run.memo_hits;
      max_clears = std::max(max_clears, run.memo_clears);
      max_iterations = std::max(max_iterations, run.iterations);
      max_inner_passes = std::max(max_inner_passes, run.inner_passes);
      max_context = std::max(max_context, run.context_bytes);
      max_result = std::max(max_result, run.result_bytes);
      limit_hits += run.limit_hit ? 1 : 0;
    }
    state.SetIterationTime(total / 1000.0);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
  state.counters["files"] = static_cast<double>(trees.size());
  state.counters["p50_ms"] = percentile(times, 0.50);
  state.counters["p95_ms"] = percentile(times, 0.95);
  state.counters["max_ms"] = percentile(times, 1.0);
  state.counters["max_resolve_expr_calls"] = static_cast<double>(calls);
  state.counters["memo_hit_rate"] =
      total_calls == 0 ? 0.0 : static_cast<double>(total_hits) / static_cast<double>(total_calls);
  state.counters["max_memo_clears"] = static_cast<double>(max_clears);
  state.counters["max_iterations"] = static_cast<double>(max_iterations);
  state.counters["max_inner_passes"] = static_cast<double>(max_inner_passes);
  state.counters["max_context_MiB"] = static_cast<double>(max_context) / (1 << 20);
  state.counters["max_result_MiB"] = static_cast<double>(max_result) / (1 << 20);
  state.counters["limit_hits"] = static_cast<double>(limit_hits);
}

// `count` generated add-on files (code, data and locale files mixed) of about `bytes` each.
std::vector<std::string> addon_files(std::size_t count, std::size_t bytes) {
  orvane::bench::CorpusShape shape;
  shape.files = count;
  shape.min_bytes = shape.median_bytes = shape.max_bytes = bytes;
  return orvane::bench::generate_addon_corpus(shape);
}

void BM_AddonFiles10K(benchmark::State& state) {
  static const std::vector<std::string> texts = addon_files(60, std::size_t{10} << 10);
  measure(state, texts);
}
BENCHMARK(BM_AddonFiles10K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

void BM_AddonFiles100K(benchmark::State& state) {
  static const std::vector<std::string> texts = addon_files(20, std::size_t{100} << 10);
  measure(state, texts);
}
BENCHMARK(BM_AddonFiles100K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

void BM_AddonFiles1M(benchmark::State& state) {
  static const std::vector<std::string> texts = addon_files(5, std::size_t{1} << 20);
  measure(state, texts);
}
BENCHMARK(BM_AddonFiles1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

void BM_AddonFiles3M(benchmark::State& state) {
  static const std::vector<std::string> texts = addon_files(3, std::size_t{3} << 20);
  measure(state, texts);
}
BENCHMARK(BM_AddonFiles3M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

// ---- stress shapes, each one file

std::string repeat(std::int64_t n, const std::string& piece) {
  std::string s;
  for (std::int64_t i = 0; i < n; ++i) s += piece;
  return s;
}

void stress(benchmark::State& state, const std::string& text) { measure(state, {text}); }

// obj:m():m():m()...: a call chain of n links.
void BM_LongCallChain(benchmark::State& state) {
  stress(state, "local obj = {}\nfunction obj:m() return self end\nlocal v = obj" + repeat(state.range(0), ":m()") +
                    "\n");
}
BENCHMARK(BM_LongCallChain)->Arg(39)->Arg(40)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

// 1 + (1 + (1 + ...)): nesting past the depth limit, resolved on grown stacks.
void BM_DeepNesting(benchmark::State& state) {
  stress(state, "local x = " + repeat(state.range(0), "1 + (") + "1" + repeat(state.range(0), ")") + "\n");
}
BENCHMARK(BM_DeepNesting)->Arg(1000)->Arg(25000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

// Globals declared in order, then each copying the previous one (with the visiting order)
// or the next one (against it: the head is the last symbol).
std::string copy_chain(std::int64_t n, bool with_order) {
  std::string s;
  for (std::int64_t i = 0; i <= n; ++i) s += "G" + std::to_string(i) + " = false\n";
  if (with_order) {
    s += "G0 = 1\n";
    for (std::int64_t i = 1; i <= n; ++i) s += "G" + std::to_string(i) + " = G" + std::to_string(i - 1) + "\n";
  } else {
    s += "G" + std::to_string(n) + " = 1\n";
    for (std::int64_t i = n - 1; i >= 0; --i) s += "G" + std::to_string(i) + " = G" + std::to_string(i + 1) + "\n";
  }
  return s;
}

void BM_CopyChainWithOrder(benchmark::State& state) { stress(state, copy_chain(state.range(0), true)); }
BENCHMARK(BM_CopyChainWithOrder)->Arg(5000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

void BM_CopyChainAgainstOrder(benchmark::State& state) { stress(state, copy_chain(state.range(0), false)); }
BENCHMARK(BM_CopyChainAgainstOrder)->Arg(5000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

// One local that an if chain sets to one of n distinct tables: a union of n tables.
void BM_UnionOfTables(benchmark::State& state) {
  std::string s = "local c = ...\nlocal u\nif c == 0 then u = { k0 = 0 }\n";
  for (std::int64_t i = 1; i < state.range(0); ++i) {
    const std::string n = std::to_string(i);
    s += "elseif c == " + n + " then u = { k" + n + " = " + n + " }\n";
  }
  s += "end\nlocal r = u\n";
  stress(state, s);
}
BENCHMARK(BM_UnionOfTables)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

}  // namespace

BENCHMARK_MAIN();
