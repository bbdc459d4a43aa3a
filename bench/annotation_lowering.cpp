// Annotation lowering and the annotation prescan: single lowerings by form, a generated file
// of classes and aliases, a long inheritance chain declared child first, and the expansion bound.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/resource.h>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/annotation_prescan.hpp"
#include "engine/analysis/prescan_steps.hpp"
#include "engine/annotations/file_scan.hpp"
#include "syntax/parser.hpp"

namespace {

// Counts calls to operator new; g_bytes next to it adds up the sizes asked for. Both only grow, so
// each use takes the difference of two readings.
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_bytes{0};

}  // namespace

// Every allocation of the process is counted (and still served by the process allocator).
// malloc underneath: GCC cannot see that new and delete pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // Records the size requested. The delete operators do not subtract it, so the sum is the memory
  // handed out over time, not the memory in use.
  g_bytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The standard library's array forms of new and delete call the single-object forms by default, so
// arrays are counted and freed through these replacements as well.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace orvane::engine::analysis;
namespace ann = orvane::engine::annotations;
using orvane::core::ValueType;

StoreRef empty_store() { return std::make_shared<PreResolvedGlobals>(PreResolvedGlobals::empty()); }

// Parses the text into a tree that the context shares; an empty text gives a context for lowering
// annotations without a source file.
AnalysisContext context_over(std::string_view text, const StoreRef& store) {
  return new_context(store, std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(text)));
}

// A context with one class `Frame` of its own.
AnalysisContext lowering_context(const StoreRef& store) {
  AnalysisContext ctx = context_over("", store);
  // Taken before the push, so it is the position of the record added on the next line.
  const TableIndex frame(ctx.tables.size());
  ctx.tables.push_back(TableInfo{});
  // Makes the name resolvable to that table, which the annotation texts below that mention `Frame`
  // need.
  ctx.classes.insert("Frame", frame);
  return ctx;
}

// (a) One annotation lowered over and over; a fresh context every 4,096 lowerings keeps the
// records that some forms append from piling up.
void lower_repeatedly(benchmark::State& state, const char* text) {
  const StoreRef store = empty_store();
  // Parsed once, outside the loop, so that the time and the allocations are those of lowering
  // alone.
  const ann::AnnotationType annotation = ann::parse_annotation_type(text);
  auto ctx = std::make_unique<AnalysisContext>(lowering_context(store));
  std::uint64_t allocations = 0;
  std::uint64_t n = 0;
  for (auto _ : state) {
    // The count goes up before the test, so the first context serves 4095 lowerings and each later
    // one 4096.
    if (++n % 4096 == 0) {
      state.PauseTiming();
      // Rebuilt with the clock stopped. The allocation count is sampled only after this block, so
      // the new context adds neither time nor allocations to the result.
      ctx = std::make_unique<AnalysisContext>(lowering_context(store));
      state.ResumeTiming();
    }
    const std::uint64_t before = g_allocations.load(std::memory_order_relaxed);
    benchmark::DoNotOptimize(annotation_to_value_type(*ctx, annotation, {}));
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  // `n` was raised once per iteration and so equals the number of lowerings.
  state.counters["allocs_per_lowering"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(n));
}

void BM_LowerBuiltinName(benchmark::State& state) { lower_repeatedly(state, "number"); }
BENCHMARK(BM_LowerBuiltinName);
void BM_LowerClassName(benchmark::State& state) { lower_repeatedly(state, "Frame"); }
BENCHMARK(BM_LowerClassName);
// Mixes built-in names, a class and nil, so one lowering takes in several kinds of member.
void BM_LowerFiveMemberUnion(benchmark::State& state) { lower_repeatedly(state, "string|number|boolean|Frame|nil"); }
BENCHMARK(BM_LowerFiveMemberUnion);
void BM_LowerThreeParameterFun(benchmark::State& state) {
  lower_repeatedly(state, "fun(a: number, b: string, c: Frame): boolean");
}
BENCHMARK(BM_LowerThreeParameterFun);
void BM_LowerTableLiteral(benchmark::State& state) { lower_repeatedly(state, "{ a: number, b: string, c: Frame }"); }
BENCHMARK(BM_LowerTableLiteral);

// (b) 200 classes of 10 fields in parent chains of depth 5, 100 aliases (a quarter generic).
std::string generated_file() {
  std::string s;
  for (int a = 0; a < 100; ++a) {
    const std::string name = "Alias" + std::to_string(a);
    // The four forms take turns: a set of string literals, a function type, a generic alias, and a
    // union of a class with an earlier alias. In the last, a - 3 is divisible by 4, so Alias7
    // becomes Class7 | Alias4, where Alias4 is a set of literals.
    switch (a % 4) {
      case 0: s += "---@alias " + name + " \"on\" | \"off\" | \"auto\"\n"; break;
      case 1: s += "---@alias " + name + " fun(self: Class" + std::to_string(a) + ", x: number): boolean\n"; break;
      case 2: s += "---@alias " + name + "<T> table<string, T>\n"; break;
      default: s += "---@alias " + name + " Class" + std::to_string(a) + " | Alias" + std::to_string(a - 3) + "\n"; break;
    }
  }
  s += "\n";
  for (int c = 0; c < 200; ++c) {
    const std::string name = "Class" + std::to_string(c);
    s += "--- Class number " + std::to_string(c) + ".\n";
    s += "---@class " + name;
    // Each class whose number is divisible by 5 starts a new chain and the next four extend one
    // another: Class4 derives from Class3 and so on to Class0, while Class5 has no parent.
    if (c % 5 != 0) s += " : Class" + std::to_string(c - 1);
    s += "\n";
    for (int f = 0; f < 10; ++f) {
      const std::string field = "f" + std::to_string(c) + "_" + std::to_string(f);
      // Ten fields over five forms, so each class has every form twice.
      switch (f % 5) {
        case 0: s += "---@field " + field + " number\n"; break;
        case 1: s += "---@field " + field + " string[]\n"; break;
        case 2: s += "---@field " + field + " Alias" + std::to_string((c + f) % 100) + "\n"; break;
        case 3: s += "---@field " + field + " fun(x: " + name + "): string?\n"; break;
        // 2 + 4 * k leaves remainder 2 when divided by 4, and just those aliases are generic, so
        // the type argument fits. Class26 uses Alias6<number>.
        default: s += "---@field private " + field + " Alias" + std::to_string(2 + 4 * (c % 25)) + "<number>\n"; break;
      }
    }
    s += "local " + name + " = {}\n\n";
  }
  return s;
}

void BM_PrescanGeneratedFile(benchmark::State& state) {
  const StoreRef store = empty_store();
  const auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(generated_file()));
  for (auto _ : state) {
    state.PauseTiming();
    // The prescan fills the context with tables and names, so each iteration needs a fresh one.
    // The parsed tree is shared and not built again.
    auto ctx = std::make_unique<AnalysisContext>(new_context(store, tree));
    state.ResumeTiming();
    prescan_annotations(*ctx);
    benchmark::DoNotOptimize(ctx->tables.size());
    state.PauseTiming();
    // Released while the clock is stopped; otherwise destroying all the tables would be counted as
    // prescan time.
    ctx.reset();
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(tree->source().size()) + " bytes");
}
BENCHMARK(BM_PrescanGeneratedFile)->Unit(benchmark::kMillisecond);

// The declaration scan alone, the part of the prescan that reads the comments.
void BM_ScanOfGeneratedFile(benchmark::State& state) {
  const orvane::syntax::SyntaxTree tree = orvane::syntax::parser::parse(generated_file());
  // Works on the tree alone without a context, so there is nothing to rebuild between iterations.
  for (auto _ : state) benchmark::DoNotOptimize(ann::scan_file_annotation_declarations(tree, 0));
}
BENCHMARK(BM_ScanOfGeneratedFile)->Unit(benchmark::kMillisecond);

// (c) A chain of classes declared child first, 20 fields each.
std::string chain_file(int classes) {
  std::string s;
  for (int c = 0; c < classes; ++c) {
    s += "---@class Link" + std::to_string(c);
    // Each class names the next one as parent, and the last has none. Three classes give Link0 :
    // Link1, Link1 : Link2 and a bare Link2, so each parent stands below its child in the file.
    if (c + 1 < classes) s += " : Link" + std::to_string(c + 1);
    s += "\n";
    // The class number is part of the field name, so inherited fields do not collide with own
    // ones.
    for (int f = 0; f < 20; ++f) s += "---@field l" + std::to_string(c) + "_" + std::to_string(f) + " number\n";
    s += "local l" + std::to_string(c) + " = {}\n";
  }
  return s;
}

void BM_PrescanChainChildFirst(benchmark::State& state) {
  const StoreRef store = empty_store();
  const auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(
      orvane::syntax::parser::parse(chain_file(static_cast<int>(state.range(0)))));
  detail::InheritanceRun run;
  for (auto _ : state) {
    state.PauseTiming();
    auto ctx = std::make_unique<AnalysisContext>(new_context(store, tree));
    state.ResumeTiming();
    // Overwritten on each pass. The input and the starting context are the same every time, so the
    // result of the last pass stands for all of them.
    run = detail::run_annotation_prescan(*ctx);
    state.PauseTiming();
    ctx.reset();
    state.ResumeTiming();
  }
  state.counters["sweeps"] = static_cast<double>(run.sweeps);
  state.counters["copies"] = static_cast<double>(run.copies);
}
// Doubling the chain shows how the time, the sweeps and the copies grow with its length.
BENCHMARK(BM_PrescanChainChildFirst)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

// (d) An alias naming itself ten times with growing arguments: without the bound about 10^8 expansions.
void BM_SelfReferentialAliasAtTheBound(benchmark::State& state) {
  const StoreRef store = empty_store();
  std::string body;
  // Each expansion of `Fan` asks for ten more, with an argument one array level deeper: number,
  // then number[], then number[][]. No two levels have the same argument, so the alias alone gives
  // no end to the expansion.
  for (int i = 0; i < 10; ++i) body += "Fan<T[]> | ";
  body += "{ value: T }";
  const ann::AnnotationType use = ann::parse_annotation_type("Fan<number>");
  std::uint64_t bytes = 0, tables = 0, functions = 0;
  auto peak_kib = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this peak in KiB, so the division by 1024 further down gives MiB.
    return static_cast<double>(usage.ru_maxrss);
  };
  const double peak_before = peak_kib();
  for (auto _ : state) {
    state.PauseTiming();
    auto ctx = std::make_unique<AnalysisContext>(context_over("", store));
    // Registers the alias with one parameter, T, under the name that the annotation being lowered
    // uses.
    ctx->parameterized_aliases.insert_or_assign("Fan", ParameterizedAlias{{"T"}, ann::parse_annotation_type(body)});
    const std::size_t tables_before = ctx->tables.size();
    // Read after the context and the alias are built, and compared before the context is released,
    // so the difference holds just the lowering.
    const std::uint64_t bytes_before = g_bytes.load(std::memory_order_relaxed);
    state.ResumeTiming();
    benchmark::DoNotOptimize(annotation_to_value_type(*ctx, use, {}));
    state.PauseTiming();
    // Assigned and not added up, so the counters describe the last iteration, not a sum over the
    // run.
    bytes = g_bytes.load(std::memory_order_relaxed) - bytes_before;
    tables = ctx->tables.size() - tables_before;
    functions = ctx->functions.size();
    ctx.reset();
    state.ResumeTiming();
  }
  state.counters["MiB_allocated"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  // Meaningful when this benchmark runs alone (the peak of the process only grows).
  state.counters["peak_rss_growth_MiB"] = (peak_kib() - peak_before) / 1024.0;
  state.counters["tables"] = static_cast<double>(tables);
  state.counters["functions"] = static_cast<double>(functions);
}
BENCHMARK(BM_SelfReferentialAliasAtTheBound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
