// The whole per-file IR build: throughput on generated add-on code, a locale file and a
// nested data table, with the prescans, the walk and the post-walk passes timed apart,
// allocations, expression and version counts; and growth at n and 2n for the shapes whose
// naive forms are quadratic (the if-chain and and/or shapes as `check` builds them: with
// narrowing's hooks and the packed game-API stubs).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/annotation_prescan.hpp"
#include "engine/analysis/ir/build_ir.hpp"
#include "engine/analysis/ir/definition_prescan.hpp"
#include "engine/analysis/ir/post_walk.hpp"
#include "engine/analysis/ir/walk.hpp"
#include "engine/analysis/narrowing/production_hooks.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "support/allocation_counter.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine::analysis;
using orvane::syntax::SyntaxTree;
using Clock = std::chrono::steady_clock;

StoreRef empty_store() {
  static const StoreRef store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  return store;
}

// The stubs the build packed, as `check` loads them; the empty store without them.
StoreRef packed_store() {
  static const StoreRef store = [] {
    namespace blob = orvane::engine::pre_globals::blob;
    auto loaded = blob::load_stubs_or_empty(std::filesystem::path(ORVANE_PACKED_STUBS_DIR));
    return loaded.ok() ? std::move(loaded).value().globals : empty_store();
  }();
  return store;
}

std::shared_ptr<const SyntaxTree> parse(const std::string& text) {
  return std::make_shared<const SyntaxTree>(orvane::syntax::parser::parse(text));
}

// About 14,000 lines: 470 functions (methods, locals, callbacks) holding 1,500 `if`s,
// with annotations, locals, field writes, loops and calls.
std::string addon_file() {
  std::string s = "local addonName, ns = ...\nlocal Addon = {}\nns.Addon = Addon\nlocal L = ns.L\n";
  s += "---@class Tracker\n---@field count number\nlocal Tracker = {}\nTracker.__index = Tracker\n";
  std::size_t ifs = 0;
  for (int f = 0; f < 470; ++f) {
    const std::string n = std::to_string(f);
    s += "\n---Handles step " + n + ".\n---@param unit string\n---@param value? number\n---@return boolean ok\n";
    s += (f % 3 == 0 ? "function Tracker:Step" : f % 3 == 1 ? "local function step" : "function Addon.Step") + n +
         "(unit, value)\n";
    s += "  local count = self and self.count or 0\n  local frame = CreateFrame(\"Frame\", nil, UIParent)\n";
    s += "  local text = L[\"label" + n + "\"] or unit\n";
    const int local_ifs = ifs < 1500 ? (f % 5 == 0 ? 4 : 3) : 0;
    for (int i = 0; i < local_ifs && ifs < 1500; ++i, ++ifs) {
      s += "  if value and value > " + std::to_string(i) + " then\n";
      s += "    count = count + value\n    frame:SetText(text .. tostring(count))\n";
      s += "  elseif unit == \"player\" then\n    count = count - 1\n    Addon.last = unit\n";
      s += "  else\n    value = 0\n  end\n";
    }
    s += "  for i = 1, 3 do\n    local item = GetItem(unit, i)\n    if not item then break end\n    count = count + 1\n  end\n";
    s += "  Addon.total = (Addon.total or 0) + count\n";
    s += "  frame:SetScript(\"OnEvent\", function(_, event, ...)\n    Addon:Handle(event, count, ...)\n  end)\n";
    s += "  return count > 0\nend\n";
  }
  return s;
}

std::string locale_file(std::int64_t n) {
  std::string s = "local L = LibStub(\"AceLocale-3.0\"):NewLocale(\"MyAddon\", \"enUS\", true)\n";
  for (std::int64_t i = 0; i < n; ++i) s += "L[\"key" + std::to_string(i) + "\"] = \"Some text number " + std::to_string(i) + "\"\n";
  return s;
}

// A data file of about `target` bytes: one table of records with nested lists.
std::string data_file(std::size_t target) {
  std::string s = "local _, ns = ...\nns.Data = {\n";
  for (std::size_t i = 0; s.size() < target; ++i) {
    const std::string n = std::to_string(i);
    s += "  [" + n + "] = { id = " + n + ", name = \"Item " + n + "\", level = " + std::to_string(i % 80) +
         ", drops = { { " + n + ", 0.5 }, { " + std::to_string(i + 1) + ", 0.25 } }, tags = { \"a\", \"b\" } },\n";
  }
  s += "}\n";
  return s;
}

double since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

std::size_t version_count(const AnalysisContext& ctx) {
  std::size_t n = 0;
  for (const Symbol& s : ctx.symbols) n += s.versions.size();
  return n;
}

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The full build, then its phases again one by one for their shares of the time.
void measure_build(benchmark::State& state, const std::string& text) {
  const auto tree = parse(text);
  double prescan = 0;
  double walk = 0;
  double post = 0;
  std::size_t exprs = 0;
  std::size_t versions = 0;
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = orvane::bench::allocations();
    AnalysisContext ctx = ir::build_ir(tree, empty_store(), {});
    allocations = orvane::bench::allocations() - before;
    state.PauseTiming();
    exprs = ctx.exprs.size();
    versions = version_count(ctx);
    { AnalysisContext dropped = std::move(ctx); }
    AnalysisContext phased = new_context(empty_store(), tree);
    Clock::time_point t = Clock::now();
    prescan_annotations(phased);
    ir::prescan_definitions(phased);
    prescan += since(t);
    t = Clock::now();
    ir::walk_statements(phased);
    walk += since(t);
    t = Clock::now();
    ir::run_post_walk_passes(phased);
    post += since(t);
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
  state.counters["prescan_ms"] = prescan / runs;
  state.counters["walk_ms"] = walk / runs;
  state.counters["post_walk_ms"] = post / runs;
  state.counters["allocs"] = static_cast<double>(allocations);
  state.counters["exprs"] = static_cast<double>(exprs);
  state.counters["versions"] = static_cast<double>(versions);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

void BM_BuildAddonFile(benchmark::State& state) {
  static const std::string text = addon_file();
  measure_build(state, text);
}
BENCHMARK(BM_BuildAddonFile)->Unit(benchmark::kMillisecond);

void BM_BuildLocaleFile(benchmark::State& state) {
  static const std::string text = locale_file(2500);
  measure_build(state, text);
}
BENCHMARK(BM_BuildLocaleFile)->Unit(benchmark::kMillisecond);

void BM_BuildDataFile(benchmark::State& state) {
  static const std::string text = data_file(std::size_t{4} << 20);
  measure_build(state, text);
}
BENCHMARK(BM_BuildDataFile)->Unit(benchmark::kMillisecond);

// ---- growth: each shape at n and 2n (time(2n) should stay within 2.2 times time(n))

void build_only(benchmark::State& state, const std::string& text) {
  const auto tree = parse(text);
  std::size_t exprs = 0;
  for (auto _ : state) {
    AnalysisContext ctx = ir::build_ir(tree, empty_store(), {});
    exprs = ctx.exprs.size();
    state.PauseTiming();
    { AnalysisContext dropped = std::move(ctx); }
    state.ResumeTiming();
  }
  state.counters["exprs"] = static_cast<double>(exprs);
}

std::string repeat(std::int64_t n, const std::function<std::string(const std::string&)>& line) {
  std::string s;
  for (std::int64_t i = 0; i < n; ++i) s += line(std::to_string(i));
  return s;
}

void BM_IfsInABlock(benchmark::State& state) {
  build_only(state, "local x, y\n" + repeat(state.range(0), [](const std::string& i) {
                      return "if x == " + i + " then y = " + i + " else y = nil end\n";
                    }));
}
BENCHMARK(BM_IfsInABlock)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_NestedIfs(benchmark::State& state) {
  std::string s = "local x, y\n";
  for (std::int64_t i = 0; i < state.range(0); ++i) s += "if x then y = " + std::to_string(i) + "\n";
  for (std::int64_t i = 0; i < state.range(0); ++i) s += "end\n";
  build_only(state, s);
}
BENCHMARK(BM_NestedIfs)->Arg(90)->Arg(180)->Unit(benchmark::kMillisecond);

// The IR build `check` runs: all production hooks (the default ones record no narrowing at
// all, and these shapes are slow only through narrowing), over the packed stubs.
void check_build_only(benchmark::State& state, const std::string& text) {
  const auto tree = parse(text);
  const StoreRef store = packed_store();
  std::size_t exprs = 0;
  for (auto _ : state) {
    AnalysisContext ctx = pipeline::built_context(tree, store, {});
    exprs = ctx.exprs.size();
    state.PauseTiming();
    { AnalysisContext dropped = std::move(ctx); }
    state.ResumeTiming();
  }
  state.counters["exprs"] = static_cast<double>(exprs);
  state.counters["stub_symbols"] = static_cast<double>(store->symbols.len());
}

// One `if` with n - 1 `elseif` branches, each testing the same local against a number and
// assigning another local: every branch sees all earlier conditions failed, and the join
// merges n versions.
void BM_ElseifChain(benchmark::State& state) {
  std::string s = "local x, y\nif x == 0 then y = 0\n";
  for (std::int64_t i = 1; i < state.range(0); ++i)
    s += "elseif x == " + std::to_string(i) + " then y = " + std::to_string(i) + "\n";
  check_build_only(state, s + "end\n");
}
BENCHMARK(BM_ElseifChain)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

// `x = a0 and b0 or a1 and b1 or ...` with n pairs of globals: each `or` asks for the facts of
// the chain on its left while its right operand is an `and` chain of its own.
void BM_AlternatingAndOr(benchmark::State& state) {
  std::string s = "local x = a0 and b0";
  for (std::int64_t i = 1; i < state.range(0); ++i) {
    const std::string n = std::to_string(i);
    s += " or a" + n + " and b" + n;
  }
  check_build_only(state, s + "\nprint(x)\n");
}
BENCHMARK(BM_AlternatingAndOr)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_LocaleEntries(benchmark::State& state) { build_only(state, locale_file(state.range(0))); }
BENCHMARK(BM_LocaleEntries)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MethodsOnOneTable(benchmark::State& state) {
  build_only(state, "local T = {}\n" + repeat(state.range(0), [](const std::string& i) {
                      return "function T:m" + i + "(a) return self.v" + i + " or a end\n";
                    }));
}
BENCHMARK(BM_MethodsOnOneTable)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_CallStatements(benchmark::State& state) {
  build_only(state, "local f, t\n" + repeat(state.range(0), [](const std::string& i) {
                      return "f(" + i + ", t.a)\n";
                    }));
}
BENCHMARK(BM_CallStatements)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ClosuresCapturingOneLocal(benchmark::State& state) {
  build_only(state, "local shared = 0\n" + repeat(state.range(0), [](const std::string& i) {
                      return "local function c" + i + "() shared = shared + " + i + " return shared end\n";
                    }));
}
BENCHMARK(BM_ClosuresCapturingOneLocal)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_GlobalCopyChain(benchmark::State& state) {
  build_only(state, "G0 = {}\n" + repeat(state.range(0), [](const std::string& i) {
                      return "G" + std::to_string(std::stoll(i) + 1) + " = G" + i + "\n";
                    }));
}
BENCHMARK(BM_GlobalCopyChain)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReassignmentsOfOneLocal(benchmark::State& state) {
  build_only(state, "local v = 0\n" + repeat(state.range(0), [](const std::string& i) {
                      return "v = v + " + i + "\n";
                    }));
}
BENCHMARK(BM_ReassignmentsOfOneLocal)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ClassFields(benchmark::State& state) {
  build_only(state, "---@class Big\nlocal Big = {}\n" + repeat(state.range(0), [](const std::string& i) {
                      return "Big.f" + i + " = " + i + "\n";
                    }));
}
BENCHMARK(BM_ClassFields)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Field writes under many path facts need narrowing's own hooks to record those facts:
// `assert(t.fi)` gives the file scope n path facts, then n writes `t.gi.v = i` each ask
// for the facts below the path they write.
void BM_FieldWritesUnderPathFacts(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  std::string s = "local t = {}\n";
  s += repeat(n, [](const std::string& i) { return "assert(t.f" + i + ")\n"; });
  s += repeat(n, [](const std::string& i) { return "t.g" + i + ".v = " + i + "\n"; });
  const auto tree = parse(s);
  ir::IrBuildHooks hooks;
  hooks.narrowing = narrowing::production_narrowing_hooks();
  std::size_t exprs = 0;
  for (auto _ : state) {
    AnalysisContext ctx = ir::build_ir(tree, empty_store(), {}, hooks);
    exprs = ctx.exprs.size();
    state.PauseTiming();
    { AnalysisContext dropped = std::move(ctx); }
    state.ResumeTiming();
  }
  state.counters["exprs"] = static_cast<double>(exprs);
}
BENCHMARK(BM_FieldWritesUnderPathFacts)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
