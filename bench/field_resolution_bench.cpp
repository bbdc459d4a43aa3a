// Field and table resolution: generated field-heavy files (classes, methods, `self` fields,
// arrays, writes to shared store tables) of 10 KB to 3 MB with per-file p50 and p95, the
// closing phase's share, time and allocations per member read; the invalidation of field
// readers with 1,000 to 64,000 reads; dynamic bracket reads on tables of 1 to 1,000 fields.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/fixpoint_driver.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "support/allocation_counter.hpp"
#include "support/percentile.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::core::ValueType;
using orvane::syntax::SyntaxTree;
using Clock = std::chrono::steady_clock;
using orvane::bench::percentile;

// Each run repeats the untimed IR build: every benchmark runs a fixed number of times.
constexpr benchmark::IterationCount REPEATS = 3;
// Blocks pick their shared class by `k % STORE_CLASSES`, so `Widget17` uses `StoreClass1` and
// larger files put more writers on the same 16 tables.
constexpr int STORE_CLASSES = 16;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Shared classes `StoreClass<i>` with a declared field, as the game API's tables are.
StoreRef field_store() {
  // Built once and handed to every context, so the cost of building the store stays out of the
  // timed parts.
  static const StoreRef store = [] {
    testing::TestStoreBuilder b;
    for (int i = 0; i < STORE_CLASSES; ++i) {
      const std::string name = "StoreClass" + std::to_string(i);
      TableInfo info;
      FieldInfo field;
      field.ty = ValueType::string();
      info.fields.insert_or_assign("label", field);
      const TableIndex t = b.class_table(name, info);
      // The global has the same name as the class, which lets the generated text reach the table
      // by writing `StoreClass3.label`.
      b.global(name, {ValueType::table(t)});
    }
    return b.build();
  }();
  return store;
}

// The tree is shared and const, so each iteration can build a fresh context from it without
// parsing again.
std::shared_ptr<const SyntaxTree> parse(const std::string& text) {
  return std::make_shared<const SyntaxTree>(orvane::syntax::parser::parse(text));
}

// One class with declared and assigned fields, methods, an array and shared-table writes.
std::string class_block(int k) {
  // The number is part of the class and local names, so blocks in one file do not collide. Block
  // 17 declares `Widget17`, writes `StoreClass1.extra17` and reads `StoreClass1.label`.
  const std::string c = "Widget" + std::to_string(k);
  const std::string store = "StoreClass" + std::to_string(k % STORE_CLASSES);
  // `name` and `count` are declared, while `items`, `size` and `shared` exist only through
  // assignments. `Describe` reads `shared.a` above the line that assigns `shared`, so the text
  // also has a read that comes before its write.
  return "---@class " + c + "\n---@field name string\n---@field count number\nlocal " + c + " = {}\n" + c +
         ".__index = " + c + "\n\nfunction " + c + ".new(name)\n  local self = setmetatable({}, " + c +
         ")\n  self.name = name\n  self.items = {}\n  self.size = 0\n  return self\nend\n\nfunction " + c +
         ":Add(v)\n  self.items[#self.items + 1] = v\n  self.size = self.size + 1\n  return self.items[self.size]\nend\n\n"
         "function " + c + ":Describe()\n  local n = self.name .. \":\" .. tostring(self.count)\n  return n, self.size, " +
         c + ".shared.a\nend\n\n" + c + ".shared = { a = 1, b = \"x\" }\nlocal w" + std::to_string(k) + " = " + c +
         ".new(\"w\")\nw" + std::to_string(k) + ":Add(1)\nlocal first" + std::to_string(k) + " = w" +
         std::to_string(k) + ".items[1]\n" + store + ".extra" + std::to_string(k) + " = w" + std::to_string(k) +
         ".size\nlocal label" + std::to_string(k) + " = " + store + ".label\n\n";
}

// Adds whole blocks until the size is reached, so the text never ends inside a class and exceeds
// `bytes` by less than one block. `offset` is the number of the first class.
std::string field_file(std::size_t bytes, int offset) {
  std::string s;
  for (int k = offset; s.size() < bytes; ++k) s += class_block(k);
  return s;
}

// Counts the field accesses among the file's own expressions. It is the divisor for the per-read
// figures.
std::size_t member_reads(const AnalysisContext& ctx) {
  std::size_t n = 0;
  for (const Expr& e : ctx.exprs) n += e.as<Expr::FieldAccess>() != nullptr ? 1 : 0;
  return n;
}

// The real stages, with the closing phase's time added to `closing_ms`.
resolve::FixpointStages closing_timed(double& closing_ms) {
  // Only the closing stage is replaced; the others keep their defaults. The lambda holds a
  // reference to `closing_ms`, so the caller's variable must outlive the returned stages. Time is
  // added, not assigned, so several closing runs in one fixpoint are summed.
  resolve::FixpointStages stages;
  stages.closing = [&closing_ms](AnalysisContext& c, resolve::WorkLists& lists) {
    const Clock::time_point at = Clock::now();
    resolve::run_closing_phase(c, lists);
    closing_ms += ms_since(at);
  };
  return stages;
}

// Resolution alone per file, with the closing phase timed apart.
void measure_files(benchmark::State& state, std::size_t count, std::size_t bytes) {
  std::vector<std::shared_ptr<const SyntaxTree>> trees;
  std::size_t total_bytes = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // File `i` starts at class `i * 1000`, so the texts differ: the third file begins with
    // `Widget2000`.
    const std::string text = field_file(bytes, static_cast<int>(i * 1000));
    total_bytes += text.size();
    trees.push_back(parse(text));
  }
  std::vector<double> times;
  double closing_ms = 0;
  double all_ms = 0;
  std::size_t reads = 0;
  std::size_t allocations = 0;
  std::size_t limit_hits = 0;
  for (auto _ : state) {
    double total = 0;
    for (const auto& tree : trees) {
      // Resolution writes into the context, so each run needs a new one. Building it happens
      // before the clock starts.
      AnalysisContext ctx = pipeline::built_context(tree, field_store(), {});
      double closing = 0;
      const resolve::FixpointStages stages = closing_timed(closing);
      // The counter is read next to the clock on both sides, so time and allocations cover the
      // same call and nothing else.
      const std::size_t allocs_before = orvane::bench::allocations();
      const Clock::time_point start = Clock::now();
      resolve::run_fixpoint(ctx, stages);
      const double ms = ms_since(start);
      allocations += orvane::bench::allocations() - allocs_before;
      // One sample per file and iteration: 40 files over three iterations give the percentiles 120
      // samples.
      times.push_back(ms);
      total += ms;
      closing_ms += closing;
      all_ms += ms;
      // Counted again in every iteration, because the time and allocations it divides are also
      // summed over all iterations.
      reads += member_reads(ctx);
      // A file that ends with a reason in each of three iterations adds 3, not 1.
      limit_hits += ctx.incomplete_reason.has_value() ? 1 : 0;
    }
    // The library expects seconds, so 250 ms is passed as 0.25.
    state.SetIterationTime(total / 1000.0);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(total_bytes * state.iterations()));
  state.counters["files"] = static_cast<double>(count);
  state.counters["p50_ms"] = percentile(times, 0.50);
  state.counters["p95_ms"] = percentile(times, 0.95);
  state.counters["closing_share"] = all_ms == 0 ? 0.0 : closing_ms / all_ms;
  // For example, 12 ms over 6,000 reads gives 2 microseconds per read. A run without reads reports
  // 0 instead of dividing by zero.
  state.counters["us_per_member_read"] = reads == 0 ? 0.0 : all_ms * 1000.0 / static_cast<double>(reads);
  state.counters["allocs_per_member_read"] =
      reads == 0 ? 0.0 : static_cast<double>(allocations) / static_cast<double>(reads);
  state.counters["limit_hits"] = static_cast<double>(limit_hits);
}

// The file count drops as the size grows, from 40 files of 10 KB to a single one of 3 MB, which
// keeps the total work of a run bounded.
void BM_FieldFiles10K(benchmark::State& state) { measure_files(state, 40, std::size_t{10} << 10); }
BENCHMARK(BM_FieldFiles10K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);
void BM_FieldFiles100K(benchmark::State& state) { measure_files(state, 20, std::size_t{100} << 10); }
BENCHMARK(BM_FieldFiles100K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);
void BM_FieldFiles1M(benchmark::State& state) { measure_files(state, 3, std::size_t{1} << 20); }
BENCHMARK(BM_FieldFiles1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);
void BM_FieldFiles3M(benchmark::State& state) { measure_files(state, 1, std::size_t{3} << 20); }
BENCHMARK(BM_FieldFiles3M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

// Doubling: the same file shape at n and 2n classes, for time(2n)/time(n) of the closing phase.
void BM_ClosingPhaseByClasses(benchmark::State& state) {
  std::string text;
  for (int k = 0; k < state.range(0); ++k) text += class_block(k);
  const auto tree = parse(text);
  double closing = 0;
  for (auto _ : state) {
    AnalysisContext ctx = pipeline::built_context(tree, field_store(), {});
    double run = 0;
    const resolve::FixpointStages stages = closing_timed(run);
    // The whole fixpoint runs, since the closing phase needs the state that the earlier stages
    // leave, but only the closing time is reported as the iteration time.
    resolve::run_fixpoint(ctx, stages);
    closing += run;
    state.SetIterationTime(run / 1000.0);
  }
  state.counters["closing_ms"] = closing / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ClosingPhaseByClasses)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

// A table of 64 fields read n times; every field is then marked changed.
void BM_InvalidateFieldReaders(benchmark::State& state) {
  std::string text = "local T = {}\n";
  for (int f = 0; f < 64; ++f) text += "T.f" + std::to_string(f) + " = " + std::to_string(f) + "\n";
  // Reads go round the 64 fields in turn. With 1,000 reads, `f0` to `f39` get 16 readers each and
  // the rest 15.
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    text += "local r" + std::to_string(i) + " = T.f" + std::to_string(i % 64) + "\n";
  }
  const auto tree = parse(text);
  for (auto _ : state) {
    // Starts from a resolved context, so the readers already have types to invalidate, and takes a
    // new one each time because invalidation changes it.
    AnalysisContext ctx = pipeline::resolved_context(tree, field_store(), {});
    std::optional<TableIndex> table;
    // Finds `T` by its field `f0`, which no other table in this text has. Without a match
    // `changed` stays empty.
    for (std::size_t t = 0; t < ctx.tables.size() && !table; ++t) {
      if (ctx.tables[t].fields.find("f0") != nullptr) table = TableIndex(t);
    }
    TableFieldSet changed;
    for (int f = 0; f < 64 && table; ++f) changed.emplace(*table, "f" + std::to_string(f));
    const Clock::time_point start = Clock::now();
    resolve::invalidate_field_readers(ctx, changed, {});
    state.SetIterationTime(ms_since(start) / 1000.0);
  }
  state.counters["reads"] = static_cast<double>(state.range(0));
}
// `Range` keeps both ends and fills in powers of two, so the steps are 1000, 1024, 2048 and so on
// up to 32768, then 64000.
BENCHMARK(BM_InvalidateFieldReaders)->RangeMultiplier(2)->Range(1000, 64000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

// 1,000 reads `t[k]` with a key of unknown value on a table of n fields.
void BM_DynamicBracketReads(benchmark::State& state) {
  std::string text = "local t = {";
  for (std::int64_t f = 0; f < state.range(0); ++f) text += " k" + std::to_string(f) + " = " + std::to_string(f) + ",";
  // The key comes from the chunk's varargs, so no literal value can be known for it and the read
  // cannot be narrowed to one field.
  text += " }\nlocal key = ...\n";
  for (int i = 0; i < 1000; ++i) text += "local v" + std::to_string(i) + " = t[key]\n";
  const auto tree = parse(text);
  double total_ms = 0;
  for (auto _ : state) {
    AnalysisContext ctx = pipeline::built_context(tree, field_store(), {});
    const Clock::time_point start = Clock::now();
    resolve::run_fixpoint(ctx, resolve::FixpointStages{});
    const double ms = ms_since(start);
    total_ms += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  // The time of the whole fixpoint is spread over the 1,000 reads, so it includes resolving the
  // table itself: 5 ms gives 5 microseconds per read.
  state.counters["us_per_read"] = total_ms * 1000.0 / (1000.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DynamicBracketReads)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(REPEATS);

}  // namespace

BENCHMARK_MAIN();
