// Writing types for users at scale: unions of 1,000 string literals and of 1,000 classes,
// a 500-field class at depth 0 and nested, a 12-level table, nine levels of signatures
// fanning out eight ways (stopped past 1 MiB), and the compact text picking among 1,000
// aliases. Reports the output bytes ("bytes") and heap allocations per text ("allocs").
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "support/allocation_counter.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::core::ValueType;
using testing::ContextBuilder;

// A declared field with the constant the analysis makes for its value.
FieldInfo typed(ContextBuilder& b, ValueType type) {
  FieldInfo field;
  field.value_expr = b.constant(type);
  field.ty = std::move(type);
  return field;
}

template <class Write>
void measure(benchmark::State& state, Write&& write) {
  std::size_t bytes = 0;
  const std::size_t before = orvane::bench::allocations();
  for (auto _ : state) {
    std::string text = write();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(orvane::bench::allocations() - before),
                                                benchmark::Counter::kAvgIterations);
}

void BM_UnionOfStringLiterals(benchmark::State& state) {
  ContextBuilder b;
  std::vector<ValueType> members;
  for (int i = 0; i < 1000; ++i) members.push_back(ValueType::string_literal("value" + std::to_string(i)));
  const ValueType type = ValueType::union_unchecked(std::move(members));
  measure(state, [&] { return queries::type_to_text(b.ctx(), type, 0); });
}
BENCHMARK(BM_UnionOfStringLiterals);

void BM_UnionOfClasses(benchmark::State& state) {
  ContextBuilder b;
  std::vector<ValueType> members;
  for (int i = 0; i < 1000; ++i) {
    TableInfo cls;
    cls.name = "Class" + std::to_string(i);
    cls.fields.insert_or_assign("id", typed(b, ValueType::number()));
    members.push_back(ValueType::table(b.table(std::move(cls))));
  }
  const ValueType type = ValueType::union_unchecked(std::move(members));
  measure(state, [&] { return queries::type_to_text(b.ctx(), type, 0); });
}
BENCHMARK(BM_UnionOfClasses);

void BM_ClassOf500Fields(benchmark::State& state) {
  ContextBuilder b;
  TableInfo cls;
  cls.name = "Wide";
  for (int i = 0; i < 500; ++i) cls.fields.insert_or_assign("field" + std::to_string(i), typed(b, ValueType::number()));
  const ValueType type = ValueType::table(b.table(std::move(cls)));
  const std::uint64_t depth = static_cast<std::uint64_t>(state.range(0));
  measure(state, [&] { return queries::type_to_text(b.ctx(), type, depth); });
}
BENCHMARK(BM_ClassOf500Fields)->Arg(0)->Arg(1);

void BM_TableOf12Levels(benchmark::State& state) {
  ContextBuilder b;
  ValueType inner = ValueType::number();
  for (int level = 0; level < 12; ++level) {
    TableInfo table;
    table.fields.insert_or_assign("next", typed(b, inner));
    table.fields.insert_or_assign("count", typed(b, ValueType::number()));
    inner = ValueType::table(b.table(std::move(table)));
  }
  measure(state, [&] { return queries::type_to_text(b.ctx(), inner, 0); });
}
BENCHMARK(BM_TableOf12Levels);

// Nine levels of signatures whose eight parameters take the previous level: 8^9 parts
// unbounded; the text stops past 1 MiB.
void BM_FanOutStopsPastTheCap(benchmark::State& state) {
  ContextBuilder b;
  ValueType t = ValueType::number();
  for (int level = 0; level < 9; ++level) {
    std::vector<orvane::core::ShapeParam> params;
    for (int k = 0; k < 8; ++k) params.push_back({"p", t, false});
    t = ValueType::function_sig(orvane::core::FunctionShape{std::move(params), {}, false});
  }
  measure(state, [&] { return queries::type_to_text(b.ctx(), t, 0); });
}
BENCHMARK(BM_FanOutStopsPastTheCap)->Unit(benchmark::kMillisecond);

// The union matches the last of 1,000 aliases of four literals each.
void BM_CompactTextAmong1000Aliases(benchmark::State& state) {
  ContextBuilder b;
  auto literals = [](int i) {
    std::vector<ValueType> members;
    for (int k = 0; k < 4; ++k) members.push_back(ValueType::string_literal("a" + std::to_string(i) + "_" + std::to_string(k)));
    return ValueType::union_unchecked(std::move(members));
  };
  for (int i = 0; i < 1000; ++i) b.ctx().aliases.insert("Alias" + std::to_string(i), literals(i));
  const ValueType type = literals(999);
  measure(state, [&] { return queries::compact_type_text(b.ctx(), type); });
}
BENCHMARK(BM_CompactTextAmong1000Aliases);

}  // namespace

BENCHMARK_MAIN();
