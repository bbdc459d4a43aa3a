// Micro-benchmarks of union building, copying and assignability on small and large unions.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/value_type.hpp"

namespace {

using orvane::core::ValueType;

// Keeps the first n of four fixed members: 2 gives the number and the literal "a", 4 adds nil and
// true. Above 4, resize would pad with default-constructed values, so callers stay within 4.
std::vector<ValueType> small_members(int n) {
  std::vector<ValueType> v{ValueType::number(), ValueType::string_literal("a"), ValueType::nil(),
                           ValueType::boolean_literal(true)};
  v.resize(static_cast<std::size_t>(n));
  return v;
}

// Every literal is distinct, LITERAL_0 up to LITERAL_(n-1), so n members go in with no duplicates
// among them.
std::vector<ValueType> literal_members(int n) {
  std::vector<ValueType> v;
  v.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v.push_back(ValueType::string_literal("LITERAL_" + std::to_string(i)));
  return v;
}

void BM_UnionOfSmall(benchmark::State& state) {
  const auto members = small_members(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // union_of takes its members by move, so each iteration needs a fresh vector; the time of this
    // copy is part of the result.
    auto copy = members;
    benchmark::DoNotOptimize(ValueType::union_of(std::move(copy)));
  }
}
BENCHMARK(BM_UnionOfSmall)->Arg(2)->Arg(4);

void BM_UnionOfLargeLiterals(benchmark::State& state) {
  auto members = literal_members(1000);
  // Every literal twice, as a merge of two branches would produce.
  auto twice = members;
  // Yields 2000 entries with 1000 distinct values. Inserting from the separate `members` vector
  // keeps the source iterators valid while `twice` grows.
  twice.insert(twice.end(), members.begin(), members.end());
  for (auto _ : state) {
    auto copy = twice;
    benchmark::DoNotOptimize(ValueType::union_of(std::move(copy)));
  }
}
BENCHMARK(BM_UnionOfLargeLiterals);

// Copies alone: each lands in a batch that is dropped outside the timing.
void BM_CopyLargeUnion(benchmark::State& state) {
  const ValueType original = ValueType::union_of(literal_members(1000));
  constexpr std::size_t kBatch = 4096;
  std::vector<ValueType> batch;
  // Reserving the whole batch keeps vector reallocation out of the timed push_back; clear() keeps
  // the capacity, so this holds for later batches too.
  batch.reserve(kBatch);
  for (auto _ : state) {
    batch.push_back(original);
    if (batch.size() == kBatch) {
      // Reached once per 4096 copies, which also spreads the cost of pausing and resuming the
      // timer.
      state.PauseTiming();
      batch.clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CopyLargeUnion);

void BM_CopyAndDropLargeUnion(benchmark::State& state) {
  const ValueType original = ValueType::union_of(literal_members(1000));
  for (auto _ : state) {
    // The copy dies at the end of each iteration, so its destruction is timed as well.
    ValueType copy = original;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyAndDropLargeUnion);

void BM_EqualCopiesLargeUnion(benchmark::State& state) {
  const ValueType original = ValueType::union_of(literal_members(1000));
  // Copied from `original` rather than built again from literals, so the comparison is between a
  // value and its own copy.
  const ValueType copy = original;
  for (auto _ : state) benchmark::DoNotOptimize(original == copy);
}
BENCHMARK(BM_EqualCopiesLargeUnion);

void BM_AssignableSmall(benchmark::State& state) {
  const ValueType target = ValueType::union_of(small_members(4));
  const ValueType source = ValueType::union_of({ValueType::number(), ValueType::nil()});
  for (auto _ : state) benchmark::DoNotOptimize(source.is_assignable_to(target));
}
BENCHMARK(BM_AssignableSmall);

void BM_AssignableLiteralToLargeUnion(benchmark::State& state) {
  const ValueType target = ValueType::union_of(literal_members(1000));
  // Must name a literal that literal_members(1000) makes; 999 is the last. With a smaller count
  // there, this would time a non-member instead.
  const ValueType source = ValueType::string_literal("LITERAL_999");
  for (auto _ : state) benchmark::DoNotOptimize(source.is_assignable_to(target));
}
BENCHMARK(BM_AssignableLiteralToLargeUnion);

void BM_AssignableLargeUnionToString(benchmark::State& state) {
  const ValueType source = ValueType::union_of(literal_members(1000));
  const ValueType target = ValueType::string();
  for (auto _ : state) benchmark::DoNotOptimize(source.is_assignable_to(target));
}
BENCHMARK(BM_AssignableLargeUnionToString);

}  // namespace
BENCHMARK_MAIN();
