// Call resolution: the builder and return-only-overload rules on hand-built records, then
// generated files through the IR build and type resolution: annotated non-generic calls
// (time per 1,000 calls, allocations of the binding step), calls of functions with 1 to 64
// overloads, builder chains of one link per statement (time(2n)/time(n)) and generic-heavy
// code (instantiated records, peak RSS growth). Every file run reports call resolution's
// share of resolve_types and resolutions per call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "support/allocation_counter.hpp"
#include "support/call_resolution_run.hpp"
#include "support/peak_rss.hpp"
#include "support/percentile.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::bench::CallResolutionRun;
using orvane::core::ValueType;
using orvane::syntax::SyntaxTree;
using Clock = std::chrono::steady_clock;

// Each run repeats the untimed IR build: the file benchmarks run a fixed number of times
// and report their best run.
constexpr benchmark::IterationCount REPEATS = 3;

// ---- hand-built records: the rules alone

// The expressions of one chain: per link a receiver, a field-name argument and the call.
struct ChainInput {
  testing::ContextBuilder b;
  FunctionIndex add_field{0};
  std::vector<ExprId> names;
  std::vector<ExprId> calls;
  TableIndex builder{0};
};

void build_chain(ChainInput& in, std::int64_t links) {
  in.builder = in.b.table();
  Function f;
  f.returns_self = true;
  f.builds_field = BuildsField{1, ValueType::string(), false};
  in.add_field = in.b.function(f);
  for (std::int64_t i = 0; i < links; ++i) {
    const ExprId name = in.b.constant(ValueType::string());
    in.b.ctx().string_values.emplace(name, "field" + std::to_string(i));
    in.names.push_back(name);
    in.calls.push_back(in.b.constant(ValueType::any()));
  }
}


// Each link's receiver is the previous link's answer, as in `b:Add("a"):Add("b")...`.
void BM_BuilderChain(benchmark::State& state) {
  const std::int64_t links = state.range(0);
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    ChainInput in;
    build_chain(in, links);
    std::vector<ExprId> receivers;
    receivers.reserve(static_cast<std::size_t>(links));
    state.ResumeTiming();
    const auto start = Clock::now();
    ValueType current = ValueType::table(in.builder);
    for (std::int64_t i = 0; i < links; ++i) {
      const ExprId receiver = in.b.constant(current);
      const ExprId arg = in.names[static_cast<std::size_t>(i)];
      std::optional<ValueType> next = resolve_call::resolve_self_returning_call(
          in.b.ctx(), in.add_field, std::span<const ExprId>(&arg, 1), true, receiver, {},
          in.calls[static_cast<std::size_t>(i)]);
      if (!next) state.SkipWithError("a link gave no type");
      current = std::move(*next);
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    benchmark::DoNotOptimize(current);
  }
  state.counters["p50_ms"] = orvane::bench::percentile(ms, 0.5);
  state.counters["p95_ms"] = orvane::bench::percentile(ms, 0.95);
  state.counters["us_per_link"] = orvane::bench::percentile(ms, 0.5) * 1000.0 / static_cast<double>(links);
}
BENCHMARK(BM_BuilderChain)->Arg(10)->Arg(20)->Arg(1000)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The general return type of a call whose callee has `overloads` return-only overloads.
void BM_ReturnOnlyOverloads(benchmark::State& state) {
  const std::int64_t overloads = state.range(0);
  testing::ContextBuilder b;
  Function f;
  for (std::int64_t i = 0; i < overloads; ++i) {
    orvane::core::ResolvedOverload o;
    o.is_return_only = true;
    o.returns = {i % 2 == 0 ? ValueType::string() : ValueType::number(), ValueType::boolean()};
    f.overloads.push_back(std::move(o));
  }
  const FunctionIndex id = b.function(f);
  resolve_call::CallReturnInputs in;
  in.function = id;
  in.callee = b.constant(ValueType::function(id));
  in.call = b.constant(ValueType::any());
  for (auto _ : state) benchmark::DoNotOptimize(resolve_call::call_return_type(b.ctx(), in));
}
BENCHMARK(BM_ReturnOnlyOverloads)->Arg(1)->Arg(8)->Arg(64);

// ---- generated files through the pipeline

StoreRef empty_store() {
  static const StoreRef store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  return store;
}

std::shared_ptr<const SyntaxTree> parse(const std::string& text) {
  return std::make_shared<const SyntaxTree>(orvane::syntax::parser::parse(text));
}

std::string num(std::int64_t i) { return std::to_string(i); }

// The IR build (untimed) and a timed resolution, with allocations counted inside calls.
CallResolutionRun run_once(const std::shared_ptr<const SyntaxTree>& tree) {
  AnalysisContext ctx = pipeline::built_context(tree, empty_store(), {});
  return orvane::bench::timed_resolution(ctx, &orvane::bench::allocations);
}

CallResolutionRun faster(const CallResolutionRun& a, const CallResolutionRun& b) {
  return b.resolve_types_ms < a.resolve_types_ms ? b : a;
}

// The figures every file run reports, from its best run.
void report_run(benchmark::State& state, const CallResolutionRun& best) {
  state.counters["resolve_types_ms"] = best.resolve_types_ms;
  state.counters["resolve_call_ms"] = best.hooks.resolve_call_ms;
  state.counters["call_share"] = best.call_share();
  state.counters["resolve_call_share"] = best.resolve_call_share();
  state.counters["call_exprs"] = static_cast<double>(best.call_exprs);
  state.counters["resolutions_per_call"] = best.resolutions_per_call();
  state.counters["limit_hit"] = best.limit_hit ? 1 : 0;
}

// Resolves the file REPEATS times; the best run's figures, each iteration timed manually.
CallResolutionRun measure_file(benchmark::State& state, const std::shared_ptr<const SyntaxTree>& tree) {
  std::optional<CallResolutionRun> best;
  for (auto _ : state) {
    const CallResolutionRun run = run_once(tree);
    state.SetIterationTime(run.resolve_types_ms / 1000.0);
    best = best ? faster(*best, run) : run;
  }
  if (!best) return {};
  report_run(state, *best);
  return *best;
}

// Allocations of the generic-binding step alone, per call the resolver recorded: the step
// runs again on each call of the resolved context with the inputs the resolver gives it
// (the function record's lists copied first, as the resolver copies them before binding).
double binding_allocations_per_call(AnalysisContext& ctx) {
  std::vector<ExprId> calls;
  for (const auto& entry : ctx.calls.resolved_calls) calls.push_back(entry.first);
  std::sort(calls.begin(), calls.end());
  std::size_t allocations = 0;
  std::size_t measured = 0;
  for (const ExprId id : calls) {
    const std::optional<FunctionIndex> function = ctx.calls.resolved_calls.at(id).function;
    const auto* call = ctx.expr(id).as<Expr::Call>();
    if (!function || !call || call->method_call) continue;
    const Expr::Call copy = *call;
    const Function& f = ctx.function(*function);
    const std::vector<AnnotationType> annotations = f.param_annotations;
    const std::vector<GenericParam> generics = f.generics;
    resolve_call::BindCallInputs in;
    in.function = *function;
    in.callee = copy.callee;
    in.args = copy.args;
    in.fixed_params = f.args.size();
    in.annotations = annotations;
    in.generics = generics;
    in.defclass = f.defclass;
    const std::size_t before = orvane::bench::allocations();
    {
      CallBindings out;
      benchmark::DoNotOptimize(resolve_call::bind_call_generics(ctx, in, out));
    }
    allocations += orvane::bench::allocations() - before;
    ++measured;
  }
  return measured == 0 ? -1.0 : static_cast<double>(allocations) / static_cast<double>(measured);
}

// `calls` calls of 100 local functions annotated with `---@param` and `---@return`.
std::string annotated_calls_file(std::int64_t calls) {
  constexpr std::int64_t FUNCTIONS = 100;
  std::string s;
  for (std::int64_t f = 0; f < FUNCTIONS; ++f) {
    s += "---@param a number\n---@param s string\n---@return string\nlocal function fmt" + num(f) +
         "(a, s) return s .. a end\n";
  }
  for (std::int64_t i = 0; i < calls; ++i) {
    s += "local r" + num(i) + " = fmt" + num(i % FUNCTIONS) + "(" + num(i) + ", \"x\")\n";
  }
  return s;
}

void BM_AnnotatedCalls(benchmark::State& state) {
  const std::int64_t calls = state.range(0);
  const auto tree = parse(annotated_calls_file(calls));
  const CallResolutionRun best = measure_file(state, tree);
  const double per_1k = 1000.0 / static_cast<double>(calls);
  state.counters["ms_per_1k_calls"] = best.resolve_types_ms * per_1k;
  state.counters["call_ms_per_1k_calls"] = best.hooks.resolve_call_ms * per_1k;
  state.counters["allocs_per_resolve_call"] =
      best.hooks.resolve_call_invocations == 0
          ? 0.0
          : static_cast<double>(best.hooks.resolve_call_allocations) /
                static_cast<double>(best.hooks.resolve_call_invocations);
  AnalysisContext ctx = pipeline::resolved_context(tree, empty_store(), {});
  state.counters["binding_allocs_per_call"] = binding_allocations_per_call(ctx);
  state.counters["resolved_call_records"] = static_cast<double>(best.resolved_call_records);
  if (best.resolved_call_records < static_cast<std::size_t>(calls)) state.SkipWithError("calls left unresolved");
}
BENCHMARK(BM_AnnotatedCalls)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

// `overloads` classes and one function with an `---@overload` per class; the argument has
// the last class's type, so only the last overload fits. 1,000 calls.
std::string overloaded_calls_file(std::int64_t overloads) {
  constexpr std::int64_t CALLS = 1000;
  std::string s;
  for (std::int64_t k = 0; k < overloads; ++k) s += "---@class Ovl" + num(k) + "\n---@field tag" + num(k) + " number\n\n";
  s += "---@param x string\n---@param n number\n---@return string\n";
  for (std::int64_t k = 0; k < overloads; ++k) s += "---@overload fun(x: Ovl" + num(k) + ", n: number): Ovl" + num(k) + "\n";
  s += "local function pick(x, n) return x end\n\n";
  const std::string last = num(overloads - 1);
  s += "---@type Ovl" + last + "\nlocal last = { tag" + last + " = 1 }\n";
  for (std::int64_t i = 0; i < CALLS; ++i) s += "local r" + num(i) + " = pick(last, " + num(i) + ")\n";
  return s;
}

void BM_OverloadedCalls(benchmark::State& state) {
  const auto tree = parse(overloaded_calls_file(state.range(0)));
  const CallResolutionRun best = measure_file(state, tree);
  state.counters["ms_per_1k_calls"] = best.resolve_types_ms;
  state.counters["call_ms_per_1k_calls"] = best.hooks.resolve_call_ms;
}
BENCHMARK(BM_OverloadedCalls)->Arg(1)->Arg(8)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

// A builder class whose method adds a field, and a chain of `links` calls, one link per
// statement (one expression of 10,000 links would pass the parser's length limit).
std::string builder_chain_file(std::int64_t links) {
  std::string s =
      "---@class ChainBuilder\nlocal ChainBuilder = {}\n\n---@builds-field 1 number\n---@param name string\n"
      "---@return self\nfunction ChainBuilder:Field(name) return self end\n\nlocal b = ChainBuilder\n";
  for (std::int64_t i = 0; i < links; ++i) s += "b = b:Field(\"f" + num(i) + "\")\n";
  return s;
}

// One chain resolved REPEATS times (10,000 links once, only when asked for); time(2n)/time(n)
// is reported when the chain of n links ran before in this process, with the peak RSS growth.
void BM_BuilderChainFile(benchmark::State& state) {
  static std::map<std::int64_t, double> best_ms_by_links;
  const std::int64_t links = state.range(0);
  const auto tree = parse(builder_chain_file(links));
  const bool peak_reset = orvane::bench::reset_peak_rss();
  const std::size_t rss_before = orvane::bench::rss_kib();
  const CallResolutionRun best = measure_file(state, tree);
  const std::size_t peak = orvane::bench::peak_rss_kib();
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(peak > rss_before ? peak - rss_before : 0) / 1024.0;
  state.counters["peak_reset"] = peak_reset ? 1 : 0;
  best_ms_by_links[links] = best.resolve_types_ms;
  state.counters["us_per_link"] = best.resolve_types_ms * 1000.0 / static_cast<double>(links);
  state.counters["builder_tables"] = static_cast<double>(best.builder_call_tables);
  if (links % 2 == 0) {
    if (auto half = best_ms_by_links.find(links / 2); half != best_ms_by_links.end() && half->second > 0) {
      state.counters["ratio_2n_n"] = best.resolve_types_ms / half->second;
    }
  }
  if (best.builder_call_tables != static_cast<std::size_t>(links)) state.SkipWithError("a link made no builder table");
}
BENCHMARK(BM_BuilderChainFile)->Arg(10)->Arg(20)->Arg(1000)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(REPEATS);
BENCHMARK(BM_BuilderChainFile)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// `units` repetitions of generic calls with table arguments: a generic class returned, a
// table mapped through a generic callback, the element of a generic list.
std::string generic_calls_file(std::int64_t units) {
  std::string s =
      "---@class Box<T>\n---@field value T\n---@field items T[]\n\n"
      "---@generic T\n---@param v T\n---@return Box<T>\nlocal function box(v) return { value = v, items = { v } } end\n\n"
      "---@generic K, V\n---@param t table<K, V>\n---@param f fun(k: K, v: V): V\n---@return table<K, V>\n"
      "local function map(t, f) return t end\n\n"
      "---@generic T\n---@param list T[]\n---@return T\nlocal function first(list) return list[1] end\n\n";
  for (std::int64_t i = 0; i < units; ++i) {
    const std::string n = num(i);
    s += "local b" + n + " = box({ id = " + n + ", name = \"n" + n + "\" })\n";
    s += "local m" + n + " = map({ a = " + n + " }, function(k, v) return v end)\n";
    s += "local f" + n + " = first({ { x = " + n + " } })\n";
    s += "local v" + n + " = b" + n + ".value.id\n";
  }
  return s;
}

void BM_GenericCalls(benchmark::State& state) {
  const std::int64_t units = state.range(0);
  const auto tree = parse(generic_calls_file(units));
  std::optional<CallResolutionRun> best;
  std::size_t peak_growth_kib = 0;
  bool peak_reset = true;
  for (auto _ : state) {
    AnalysisContext ctx = pipeline::built_context(tree, empty_store(), {});
    peak_reset = orvane::bench::reset_peak_rss() && peak_reset;
    const std::size_t rss_before = orvane::bench::rss_kib();
    const CallResolutionRun run = orvane::bench::timed_resolution(ctx, &orvane::bench::allocations);
    const std::size_t peak = orvane::bench::peak_rss_kib();
    peak_growth_kib = std::max(peak_growth_kib, peak > rss_before ? peak - rss_before : 0);
    state.SetIterationTime(run.resolve_types_ms / 1000.0);
    best = best ? faster(*best, run) : run;
  }
  if (!best) return;
  report_run(state, *best);
  state.counters["instantiated_records"] = static_cast<double>(best->instantiated_records);
  state.counters["records_per_call"] =
      static_cast<double>(best->instantiated_records) / static_cast<double>(3 * units);
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(peak_growth_kib) / 1024.0;
  state.counters["peak_reset"] = peak_reset ? 1 : 0;
  AnalysisContext ctx = pipeline::resolved_context(tree, empty_store(), {});
  state.counters["binding_allocs_per_call"] = binding_allocations_per_call(ctx);
  if (best->instantiated_records == 0) state.SkipWithError("no generic call was instantiated");
}
BENCHMARK(BM_GenericCalls)->Arg(250)->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

}  // namespace

BENCHMARK_MAIN();
