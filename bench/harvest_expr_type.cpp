// The self-contained type harvest at its cuts: a record table that the budget just pays for
// (4096 fields) and one it refuses (4097), two siblings of 3000 fields, a 40-level chain cut
// at depth 6, and trees whose fan-out hits the depth cut (3 per level) or the budget (4 per
// level) first. ns per top-level harvest.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/analysis/deferred/harvest_expr_type.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/symbol_facts.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::core::ValueType;

// The static is built on the first call and shared from then on, so every subject is analysed
// against the same const, empty store.
StoreRef empty_store() {
  static const StoreRef store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  return store;
}

// The prefix keeps field names apart: record("f", 2) gives "{ f0 = 1, f1 = 1, }", whose trailing
// comma Lua accepts.
std::string record(const std::string& prefix, int count) {
  std::string text = "{ ";
  for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + " = 1, ";
  return text + "}";
}

// Wraps from the inside out, so chain(2) is "{ a = { a = { x = 1 } } }": the levels count the
// wrappers, not the innermost table.
std::string chain(int levels) {
  std::string text = "{ x = 1 }";
  for (int i = 0; i < levels; ++i) text = "{ a = " + text + " }";
  return text;
}

// Each level builds its child text once and repeats it, so the recursion makes one call per level
// although tree(3, 8) holds 3^8 = 6561 leaves.
std::string tree(int fanout, int levels) {
  if (levels == 0) return "{ x = 1 }";
  const std::string child = tree(fanout, levels - 1);
  std::string text = "{ ";
  for (int i = 0; i < fanout; ++i) text += "f" + std::to_string(i) + " = " + child + ", ";
  return text + "}";
}

struct Subject {
  FileAnalysis analysis;
  ValueType type;
};

Subject subject(const std::string& value) {
  auto parsed = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse("local t = " + value + "\n"));
  ir::AnalysisOptions options;
  options.file_path = ir::FilePath{"/ws/Addon/bench.lua"};
  FileAnalysis a = pipeline::analyze_file(std::move(parsed), empty_store(), options);
  // Must read the type before the next line moves the analysis away. A missing type becomes any,
  // so the harvest still has an input.
  ValueType t = queries::root_symbol_type(a, "t").value_or(ValueType::any());
  return {std::move(a), std::move(t)};
}

void run(benchmark::State& state, const std::string& value) {
  const Subject s = subject(value);
  std::uint64_t spent = 0;
  for (auto _ : state) {
    // A harvest draws down the budget in its context, so each iteration needs a new one; building
    // it is part of the measured time.
    deferred::HarvestContext ctx(deferred::HarvestContext::empty_table_map(), std::string("/ws/Addon/bench.lua"));
    benchmark::DoNotOptimize(deferred::harvest_expr_type(s.type, s.analysis, s.analysis.store(), 0, &s.analysis, ctx));
    spent = deferred::HARVEST_BUDGET - ctx.budget;
  }
  state.counters["budget_spent"] = static_cast<double>(spent);
}

void BM_Record4096(benchmark::State& state) { run(state, record("f", 4096)); }
void BM_Record4097(benchmark::State& state) { run(state, record("f", 4097)); }
void BM_Siblings3000(benchmark::State& state) {
  // Each record alone stays under 4096 fields, but the two together have 6000.
  run(state, "{ a = " + record("x", 3000) + ", b = " + record("y", 3000) + " }");
}
void BM_Chain40(benchmark::State& state) { run(state, chain(40)); }
void BM_TreeDepthCut(benchmark::State& state) { run(state, tree(3, 8)); }
// The first six levels hold 4 + 16 + ... + 4096 = 5460 fields here, against 3 + 9 + ... + 729 =
// 1092 in the tree above.
void BM_TreeBudgetCut(benchmark::State& state) { run(state, tree(4, 7)); }

BENCHMARK(BM_Record4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Record4097)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Siblings3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Chain40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeDepthCut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeBudgetCut)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
