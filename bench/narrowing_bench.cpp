// Narrowing in the IR build: `and` / `or` chains of growing length through the real
// build with the production narrowing hooks (time(2n) should stay near 2 times time(n)),
// the deepest shapes the parser keeps (an `and` chain at its length limit and a `not` /
// parenthesis nest at its nesting limit, which must finish without running out of
// stack), and narrowing's share of the IR build per MB of generated add-on code, with
// the narrowing rows timed by a forwarding hook table. Peak memory is the run's own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/build_ir.hpp"
#include "engine/analysis/narrowing/production_hooks.hpp"
#include "support/addon_corpus.hpp"
#include "support/peak_rss.hpp"
#include "support/timed_narrowing_hooks.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::syntax::SyntaxTree;

StoreRef empty_store() {
  static const StoreRef store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  return store;
}

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

std::shared_ptr<const SyntaxTree> parse(const std::string& text) {
  return std::make_shared<const SyntaxTree>(orvane::syntax::parser::parse(text));
}

double peak_rss_mib() { return static_cast<double>(orvane::bench::peak_rss_kib()) / 1024.0; }

void build_with_narrowing(benchmark::State& state, const std::string& text) {
  const auto tree = parse(text);
  orvane::bench::reset_peak_rss();
  ir::IrBuildHooks hooks;
  hooks.narrowing = narrowing::production_narrowing_hooks();
  std::size_t exprs = 0;
  for (auto _ : state) {
    AnalysisContext ctx = ir::build_ir(tree, empty_store(), ir::AnalysisOptions{}, hooks);
    exprs = ctx.exprs.size();
    state.PauseTiming();
    { AnalysisContext dropped = std::move(ctx); }
    state.ResumeTiming();
  }
  state.counters["exprs"] = static_cast<double>(exprs);
  state.counters["peak_rss_mib"] = peak_rss_mib();
}

constexpr int kLocals = 8;

std::string locals() {
  std::string s = "local ";
  for (int i = 0; i < kLocals; ++i) s += (i ? ", v" : "v") + std::to_string(i);
  return s + " = f()\n";
}

// `if <operand 0> <op> <operand 1> ... then end`, the operands cycling over the locals.
std::string chain(std::int64_t n, const char* op, bool negated) {
  std::string s = locals() + "if ";
  for (std::int64_t i = 0; i < n; ++i) {
    if (i) s += op;
    const std::string v = "v" + std::to_string(i % kLocals);
    if (i % 2 == 0) s += negated ? v + " == nil" : v + " ~= nil";
    else s += negated ? "not " + v : v;
  }
  return s + " then g() end\n";
}

void BM_AndChain(benchmark::State& state) { build_with_narrowing(state, chain(state.range(0), " and ", false)); }
BENCHMARK(BM_AndChain)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_OrChain(benchmark::State& state) { build_with_narrowing(state, chain(state.range(0), " or ", true)); }
BENCHMARK(BM_OrChain)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Longer than the parser keeps: it cuts the chain at its tree-depth limit.
void BM_AndChainAtLengthLimit(benchmark::State& state) {
  build_with_narrowing(state, chain(state.range(0), " and ", false));
}
BENCHMARK(BM_AndChainAtLengthLimit)->Arg(12000)->Unit(benchmark::kMillisecond);

// Deeper than the parser keeps: it skips what lies past its nesting limit.
void BM_NotNestAtNestingLimit(benchmark::State& state) {
  const std::int64_t depth = state.range(0);
  std::string s = locals() + "if ";
  for (std::int64_t i = 0; i < depth; ++i) s += "not (v0 and ";
  s += "v1";
  for (std::int64_t i = 0; i < depth; ++i) s += ")";
  build_with_narrowing(state, s + " then g() end\n");
}
BENCHMARK(BM_NotNestAtNestingLimit)->Arg(1200)->Unit(benchmark::kMillisecond);

// time(2n) / time(n) from 1k to 8k operands (ratio_2000 is time(2k) / time(1k)): each
// length built three times, the fastest kept.
void chain_growth(benchmark::State& state, const char* op, bool negated) {
  ir::IrBuildHooks hooks;
  hooks.narrowing = narrowing::production_narrowing_hooks();
  std::vector<double> best;
  for (auto _ : state) {
    best.clear();
    for (std::int64_t n = 1000; n <= 8000; n *= 2) {
      const auto tree = parse(chain(n, op, negated));
      double fastest = 0;
      for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        AnalysisContext ctx = ir::build_ir(tree, empty_store(), ir::AnalysisOptions{}, hooks);
        const double ms = since(start);
        fastest = run == 0 ? ms : std::min(fastest, ms);
      }
      best.push_back(fastest);
    }
  }
  for (std::size_t i = 1; i < best.size(); ++i)
    state.counters["ratio_" + std::to_string(1000 << i)] = best[i] / best[i - 1];
  state.counters["ms_8000"] = best.back();
}

void BM_AndChainGrowth(benchmark::State& state) { chain_growth(state, " and ", false); }
BENCHMARK(BM_AndChainGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OrChainGrowth(benchmark::State& state) { chain_growth(state, " or ", true); }
BENCHMARK(BM_OrChainGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Generated add-on files built with the narrowing rows timed: the IR build and narrowing's
// part of it per MB, and narrowing's share.
void BM_NarrowingShareOfBuild(benchmark::State& state) {
  orvane::bench::CorpusShape shape;
  shape.files = static_cast<std::size_t>(state.range(0));
  std::vector<std::shared_ptr<const SyntaxTree>> trees;
  std::size_t bytes = 0;
  for (const std::string& text : orvane::bench::generate_addon_corpus(shape)) {
    bytes += text.size();
    trees.push_back(parse(text));
  }
  orvane::bench::reset_peak_rss();
  const auto timed = std::make_shared<orvane::bench::TimedNarrowingHooks>(narrowing::production_narrowing_hooks());
  ir::IrBuildHooks hooks;
  hooks.narrowing = timed;
  double build_ms = 0;
  double narrowing_ms = 0;
  std::uint64_t rows = 0;
  for (auto _ : state) {
    timed->reset();
    const Clock::time_point start = Clock::now();
    for (const auto& tree : trees) {
      AnalysisContext ctx = ir::build_ir(tree, empty_store(), ir::AnalysisOptions{}, hooks);
      benchmark::DoNotOptimize(ctx.exprs.size());
    }
    build_ms = since(start);
    narrowing_ms = timed->narrowing_ms();
    rows = timed->rows();
  }
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["mb"] = mb;
  state.counters["build_ms_per_mb"] = build_ms / mb;
  state.counters["narrowing_ms_per_mb"] = narrowing_ms / mb;
  state.counters["narrowing_share_pct"] = build_ms > 0 ? 100.0 * narrowing_ms / build_ms : 0.0;
  state.counters["narrowing_rows"] = static_cast<double>(rows);
  state.counters["peak_rss_mib"] = peak_rss_mib();
}
BENCHMARK(BM_NarrowingShareOfBuild)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
