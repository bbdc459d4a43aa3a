// The nil and redundant-condition rules on adversarial files at n and 2n: long and/or
// chains, many conditions over one local reassigned as often, and many guarded accesses.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/diagnostics/need_check_nil.hpp"
#include "engine/diagnostics/nil_index.hpp"
#include "engine/diagnostics/redundant_condition.hpp"
#include "engine/diagnostics/redundant_logical.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine;

// With n = 2 the text holds "if t and t and t then end" and "return p or p or p": n operators and
// n + 1 operands in each chain, all in one expression.
std::string and_chain(int n) {
  std::string text = "local t = {}\nlocal function f(p)\n  if t";
  for (int i = 0; i < n; ++i) text += " and t";
  text += " then end\n  return p";
  for (int i = 0; i < n; ++i) text += " or p";
  return text + "\nend\n";
}

// Each pass writes a new value to x just before testing it twice, so n = 1000 gives 1000
// assignments and 1000 conditions on one local. The enclosing loop also carries the last
// assignment back to the top of the body.
std::string reassigned_local(int n) {
  std::string text = "local x = 1\nfor i = 1, 2 do\n";
  for (int i = 0; i < n; ++i) text += "  x = " + std::to_string(i) + "\n  if x and x then end\n";
  return text + "end\n";
}

// Both t and its field k may be nil, so each access sits behind its own guard, and the '' fallback
// gives # a string in either case.
std::string guarded_accesses(int n) {
  std::string text = "---@type { x: number, k: string? }?\nlocal t\n";
  for (int i = 0; i < n; ++i) text += "local a" + std::to_string(i) + " = t and t.x, #(t and t.k or '')\n";
  return text;
}

void run_rules(benchmark::State& state, const std::string& text) {
  // Parsing and analysis run once, ahead of the timed loop, so the figures cover the four rules
  // alone.
  auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(text));
  const analysis::FileAnalysis file = analysis::pipeline::analyze_file(
      tree, std::make_shared<const analysis::PreResolvedGlobals>(analysis::PreResolvedGlobals::empty()), {});
  std::size_t reported = 0;
  for (auto _ : state) {
    // A fresh vector per iteration keeps the count to one pass; a shared one would grow with the
    // iteration count.
    std::vector<diagnostic_codes::Diagnostic> out;
    diagnostics::rule_need_check_nil().check_file(file, *tree, out);
    diagnostics::rule_nil_index().check_file(file, *tree, out);
    diagnostics::rule_redundant_logical().check_file(file, *tree, out);
    diagnostics::rule_redundant_condition().check_file(file, *tree, out);
    reported = out.size();
  }
  state.counters["reported"] = static_cast<double>(reported);
}

void BM_AndOrChains(benchmark::State& state) { run_rules(state, and_chain(static_cast<int>(state.range(0)))); }
void BM_ConditionsOverOneReassignedLocal(benchmark::State& state) {
  run_rules(state, reassigned_local(static_cast<int>(state.range(0))));
}
void BM_GuardedAccesses(benchmark::State& state) {
  run_rules(state, guarded_accesses(static_cast<int>(state.range(0))));
}
// From 1000 to 2000, linear work takes about twice as long and quadratic work about four times.
BENCHMARK(BM_AndOrChains)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConditionsOverOneReassignedLocal)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuardedAccesses)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
