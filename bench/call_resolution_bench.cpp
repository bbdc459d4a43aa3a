// Call resolution's return rules on hand-built records (the call resolver itself is not
// in place yet): builder chains of 10 to 20,000 links, one call per link, with time per
// chain and per link; the general return type over 1, 8 and 64 return-only overloads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "support/percentile.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::core::ValueType;
using Clock = std::chrono::steady_clock;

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

}  // namespace

BENCHMARK_MAIN();
