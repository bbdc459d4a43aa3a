// Call resolution's whole-file passes and its share of type resolution: backward parameter
// inference and the deferred call effects on files of 1x, 2x and 4x one generated unit
// (time of each pass and time(2n)/time(n)), resolve_types with backward inference on and off,
// and call resolution's share of resolve_types with resolutions per call on generated add-on files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "support/addon_corpus.hpp"
#include "support/call_resolution_run.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::bench::CallResolutionRun;
using orvane::syntax::SyntaxTree;

// Each run repeats the untimed IR build: every benchmark runs a fixed number of times and
// reports its best run.
constexpr benchmark::IterationCount REPEATS = 3;
// Blocks of the generated unit in a file of size 1x.
constexpr std::int64_t UNIT_BLOCKS = 200;

StoreRef empty_store() {
  static const StoreRef store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  return store;
}

std::shared_ptr<const SyntaxTree> parse(const std::string& text) {
  return std::make_shared<const SyntaxTree>(orvane::syntax::parser::parse(text));
}

CallResolutionRun run_once(const std::shared_ptr<const SyntaxTree>& tree, bool backward) {
  ir::AnalysisOptions options;
  options.backward_param_types = backward;
  AnalysisContext ctx = pipeline::built_context(tree, empty_store(), std::move(options));
  return orvane::bench::timed_resolution(ctx);
}

// One block of the unit: a class with table literals linked to it (declared local,
// argument, bracket store into a declared map, a literal function typed by a class field)
// and unannotated functions whose parameters only their call sites type.
std::string pass_block(std::int64_t k) {
  const std::string n = std::to_string(k);
  const std::string c = "Point" + n;
  return "---@class " + c + "\n---@field x number\n---@field y number\n---@field label string\n"
         "---@field on_move fun(dx: number, dy: number)\n\n"
         "---@param p " + c + "\n---@return number\nlocal function norm" + n + "(p) return p.x + p.y end\n\n"
         "---@type " + c + "\nlocal origin" + n + " = { x = 0, y = 0, label = \"o\", on_move = function(dx, dy) end }\n"
         "local n" + n + " = norm" + n + "({ x = 1, y = 2, label = \"a\" })\n"
         "---@type table<string, " + c + ">\nlocal map" + n + " = {}\n"
         "map" + n + "[\"a\"] = { x = 3, y = 4, label = \"b\" }\n\n"
         "local function scale" + n + "(v, f) return v * f end\n"
         "local function describe" + n + "(o, sep) return o.label .. sep end\n"
         "local function pair" + n + "(a, b) if a then return a, b end return b, a end\n"
         "local s" + n + " = scale" + n + "(n" + n + ", 2)\n"
         "local d" + n + " = describe" + n + "(origin" + n + ", \":\")\n"
         "local q" + n + " = pair" + n + "(s" + n + ", d" + n + ")\n\n";
}

std::string unit_file(std::int64_t multiple) {
  std::string s;
  for (std::int64_t k = 0; k < UNIT_BLOCKS * multiple; ++k) s += pass_block(k);
  return s;
}

struct Best {
  std::optional<CallResolutionRun> run;
  void keep(const CallResolutionRun& r) {
    if (!run || r.resolve_types_ms < run->resolve_types_ms) run = r;
  }
};

double ratio(double a, double b) { return b == 0 ? 0.0 : a / b; }

// Files of m and 2m units, backward inference on, each resolved REPEATS times: the passes'
// times at both sizes and their ratios (best runs).
void BM_CallPassesBySize(benchmark::State& state) {
  const std::int64_t m = state.range(0);
  const auto tree_n = parse(unit_file(m));
  const auto tree_2n = parse(unit_file(2 * m));
  Best n;
  Best n2;
  for (auto _ : state) {
    const CallResolutionRun a = run_once(tree_n, true);
    const CallResolutionRun b = run_once(tree_2n, true);
    state.SetIterationTime(a.resolve_types_ms / 1000.0);
    n.keep(a);
    n2.keep(b);
  }
  if (!n.run || !n2.run) return;
  const CallResolutionRun& a = *n.run;
  const CallResolutionRun& b = *n2.run;
  state.counters["exprs"] = static_cast<double>(a.exprs);
  state.counters["resolve_types_ms"] = a.resolve_types_ms;
  state.counters["backward_ms"] = a.hooks.backward_inference_ms;
  state.counters["backward_runs"] = static_cast<double>(a.hooks.backward_inference_runs);
  state.counters["effects_ms"] = a.hooks.deferred_effects_ms;
  state.counters["effects_runs"] = static_cast<double>(a.hooks.deferred_effects_runs);
  state.counters["backward_ratio_2n_n"] = ratio(b.hooks.backward_inference_ms, a.hooks.backward_inference_ms);
  state.counters["effects_ratio_2n_n"] = ratio(b.hooks.deferred_effects_ms, a.hooks.deferred_effects_ms);
  state.counters["resolve_types_ratio_2n_n"] = ratio(b.resolve_types_ms, a.resolve_types_ms);
  state.counters["call_share"] = a.call_share();
  state.counters["resolutions_per_call"] = a.resolutions_per_call();
  state.counters["memo_clears"] = static_cast<double>(a.memo_clears);
  state.counters["memo_clears_2n"] = static_cast<double>(b.memo_clears);
  state.counters["inner_passes"] = static_cast<double>(a.inner_passes);
  state.counters["inner_passes_2n"] = static_cast<double>(b.inner_passes);
  state.counters["limit_hit"] = a.limit_hit || b.limit_hit ? 1 : 0;
  if (a.hooks.backward_inference_runs == 0) state.SkipWithError("backward inference never ran");
}
BENCHMARK(BM_CallPassesBySize)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

// The same files with backward inference off: what the option costs in the whole resolution.
void BM_BackwardInferenceOnOff(benchmark::State& state) {
  const auto tree = parse(unit_file(state.range(0)));
  Best on;
  Best off;
  for (auto _ : state) {
    const CallResolutionRun a = run_once(tree, true);
    const CallResolutionRun b = run_once(tree, false);
    state.SetIterationTime(a.resolve_types_ms / 1000.0);
    on.keep(a);
    off.keep(b);
  }
  if (!on.run || !off.run) return;
  state.counters["on_ms"] = on.run->resolve_types_ms;
  state.counters["off_ms"] = off.run->resolve_types_ms;
  state.counters["on_off_ratio"] = ratio(on.run->resolve_types_ms, off.run->resolve_types_ms);
  if (off.run->hooks.backward_inference_runs != 0) state.SkipWithError("backward inference ran while off");
}
BENCHMARK(BM_BackwardInferenceOnOff)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(REPEATS);

// Generated add-on files (code, data and locale files mixed): call resolution's share of
// resolve_types over all files, and resolutions per call expression.
void BM_CallShareAddonFiles(benchmark::State& state) {
  orvane::bench::CorpusShape shape;
  shape.files = 20;
  shape.min_bytes = shape.median_bytes = shape.max_bytes = static_cast<std::size_t>(state.range(0)) << 10;
  std::vector<std::shared_ptr<const SyntaxTree>> trees;
  for (const std::string& text : orvane::bench::generate_addon_corpus(shape)) trees.push_back(parse(text));
  double best_total = -1;
  CallResolutionRun sum;
  for (auto _ : state) {
    CallResolutionRun all;
    for (const auto& tree : trees) {
      const CallResolutionRun r = run_once(tree, true);
      all.resolve_types_ms += r.resolve_types_ms;
      all.hooks.resolve_call_ms += r.hooks.resolve_call_ms;
      all.hooks.deferred_effects_ms += r.hooks.deferred_effects_ms;
      all.hooks.backward_inference_ms += r.hooks.backward_inference_ms;
      all.hooks.resolve_call_invocations += r.hooks.resolve_call_invocations;
      all.call_exprs += r.call_exprs;
      all.limit_hit = all.limit_hit || r.limit_hit;
    }
    state.SetIterationTime(all.resolve_types_ms / 1000.0);
    if (best_total < 0 || all.resolve_types_ms < best_total) {
      best_total = all.resolve_types_ms;
      sum = all;
    }
  }
  state.counters["resolve_types_ms"] = sum.resolve_types_ms;
  state.counters["call_share"] = sum.call_share();
  state.counters["resolve_call_share"] = sum.resolve_call_share();
  state.counters["effects_share"] = ratio(sum.hooks.deferred_effects_ms, sum.resolve_types_ms);
  state.counters["backward_share"] = ratio(sum.hooks.backward_inference_ms, sum.resolve_types_ms);
  state.counters["call_exprs"] = static_cast<double>(sum.call_exprs);
  state.counters["resolutions_per_call"] = sum.resolutions_per_call();
  state.counters["limit_hit"] = sum.limit_hit ? 1 : 0;
}
BENCHMARK(BM_CallShareAddonFiles)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

}  // namespace

BENCHMARK_MAIN();
