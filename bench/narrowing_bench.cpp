// Narrowing in the IR build: `and` / `or` chains of growing length through the real
// build with the production narrowing hooks (time(2n) should stay near 2 times time(n)),
// and the deepest shapes the parser keeps: an `and` chain at its length limit and a
// `not` / parenthesis nest at its nesting limit, which must finish without running out
// of stack.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <string>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/build_ir.hpp"
#include "engine/analysis/narrowing/production_hooks.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::syntax::SyntaxTree;

StoreRef empty_store() {
  static const StoreRef store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  return store;
}

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void build_with_narrowing(benchmark::State& state, const std::string& text) {
  const auto tree = std::make_shared<const SyntaxTree>(orvane::syntax::parser::parse(text));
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
  state.counters["peak_rss_mib"] = static_cast<double>(peak_rss_kib()) / 1024.0;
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

}  // namespace

BENCHMARK_MAIN();
