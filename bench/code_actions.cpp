// Code actions on a 10,000-line module of a generated 500-file add-on over the game API's packed
// stubs, the module analysed as the server analyses an open document: one context diagnostic of
// each code that has a fix (p50 and p99 per code; goal p99 <= 20 ms), fix-all over up to 50
// `unused-local` diagnostics, and "Extract to function" over a 500-line selection.
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default here 500).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "server/lsp/handlers/code_actions/code_action_entry.hpp"
#include "server/lsp/line_table.hpp"
#include "server/lsp/positions.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/percentile.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
namespace lsp = server::lsp;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* const kFixedCodes[] = {
    "unused-local",     "trailing-space",      "not-precedence",        "count-down-loop",
    "missing-parameter", "redundant-parameter", "redundant-value",       "redundant-return-value",
    "redundant-return", "incomplete-signature-doc", "inject-field",      "undefined-field",
    "undefined-global", "create-global",       "type-mismatch",         "return-mismatch",
    "field-type-mismatch", "assign-type-mismatch", "invalid-op",        "missing-fields",
    "wrong-flavor-api",
};

// Appended to the generated module: one construct for each fixed code the generator writes no
// instance of.
constexpr std::string_view kEveryFix = R"lua(
---@class BenchOpts
---@field name string
---@field flag boolean
---@param a number
---@param b number
local function bench_pair(a, b) return a + b end
bench_pair(1)
bench_pair(1, 2, 3)
local bench_x, bench_y = 1, 2, 3
---@return number
local function bench_one() return 1, 2 end
local function bench_done()
  print(bench_x, bench_y)
  return
end
local bench_q = not bench_one() == 1
for i = 10, 1 do print(i, bench_q) end
---@param s string
local function bench_takes(s) return s end
print(bench_takes(5), bench_done())
---@return number
local function bench_str() return "s" end
---@param v number|nil
local function bench_add(v) return v + 1 end
print(bench_add(1), bench_str())
---@type BenchOpts
local bench_opts = { name = "a" }
---@param a number
local function bench_doc(a, b) return a end
print(bench_opts, bench_doc(1, 2))   
)lua";

// The add-on, its big module written beside the others before the index is built, and the
// module's analysis with its diagnostics as LSP records.
struct BigModule {
  std::unique_ptr<bench::CrossFileAddon> addon;
  fs::path path;
  std::string uri;
  std::string text;
  std::unique_ptr<lsp::ServerState> server;
  std::shared_ptr<const lsp::DocumentAnalysis> analysis;
  Json diagnostics = Json::array();
  std::string error;

  BigModule() {
    if (auto missing = bench::packed_stubs_missing()) {
      error = *missing;
      return;
    }
    addon = std::make_unique<bench::CrossFileAddon>("code_actions", bench::module_count_from_env("ORVANE_BENCH_ADDON_FILES", 500));
    bench::AddonFolderShape shape;
    shape.cross_file = true;
    shape.min_lines = 10000;
    shape.max_lines = 10000;
    text = bench::addon_module_text(shape, addon->folder.lua_files.size()) + std::string(kEveryFix);
    // Fifty unused locals for the fix-all, whatever the generator wrote.
    text += "do\n";
    for (int i = 0; i < 50; ++i) text += "  local bench_unused_" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    text += "end\n";
    path = addon->root / "BigModule.lua";
    std::ofstream(path, std::ios::binary) << text;
    uri = "file://" + path.string();
    try {
      server = bench::start_indexed_state(addon->root, bench::packed_stub_provider());
    } catch (const std::exception& e) {
      error = e.what();
      return;
    }
    analysis = lsp::make_pipeline_analyzer()->analyze(path, text, server->config.get(), server->workspace_globals,
                                                      server->plugin_codes());
    const lsp::LineTable lines(text);
    for (const auto& d : analysis->diagnostics) {
      diagnostics.push_back(Json{{"range", lsp::offsets_to_range(text, lines, d.start, d.end, false)},
                                 {"code", std::string(d.code)},
                                 {"source", "orvane_ls"},
                                 {"message", d.message}});
    }
  }
};

BigModule& big() {
  static BigModule made;
  return made;
}

Json actions_for(const BigModule& m, const Json& context, const lsp::Range& range) {
  return lsp::code_actions::code_actions_for_range(m.uri, m.text, range, context, m.analysis->tree.get(),
                                                   m.analysis->file.get(), nullptr, false);
}

// One context diagnostic of each code the module reports: p50 and p99 per code.
void BM_CodeActionsPerCode(benchmark::State& state) {
  auto& m = big();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  std::map<std::string, std::vector<double>> times;
  double worst_p99 = 0;
  for (auto _ : state) {
    for (const char* code : kFixedCodes) {
      for (const Json& d : m.diagnostics) {
        if (d["code"] != code) continue;
        const auto range = *lsp::range_from_json(d["range"]);
        const auto start = Clock::now();
        const Json actions = actions_for(m, Json::array({d}), range);
        times[code].push_back(ms_since(start));
        benchmark::DoNotOptimize(actions);
        break;
      }
    }
  }
  for (const auto& [code, samples] : times) {
    const double p99 = bench::percentile(samples, 0.99);
    worst_p99 = std::max(worst_p99, p99);
    state.counters[code + "_p50_ms"] = bench::percentile(samples, 0.5);
    state.counters[code + "_p99_ms"] = p99;
  }
  state.counters["codes_reported"] = static_cast<double>(times.size());
  state.counters["worst_p99_ms"] = worst_p99;
  state.counters["module_lines"] = static_cast<double>(std::count(m.text.begin(), m.text.end(), '\n'));
  state.counters["module_diagnostics"] = static_cast<double>(m.diagnostics.size());
}
BENCHMARK(BM_CodeActionsPerCode)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Up to 50 `unused-local` diagnostics in one request: their fixes, suppressions and the fix-all.
void BM_FixAllUnusedLocals(benchmark::State& state) {
  auto& m = big();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  Json context = Json::array();
  for (const Json& d : m.diagnostics)
    if (d["code"] == "unused-local" && context.size() < 50) context.push_back(d);
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    const Json actions = actions_for(m, context, *lsp::range_from_json(context.empty() ? Json() : context[0]["range"]));
    samples.push_back(ms_since(start));
    benchmark::DoNotOptimize(actions);
  }
  state.counters["diagnostics"] = static_cast<double>(context.size());
  state.counters["p50_ms"] = bench::percentile(samples, 0.5);
  state.counters["p99_ms"] = bench::percentile(samples, 0.99);
}
BENCHMARK(BM_FixAllUnusedLocals)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Extract to function" (with "Extract to local variable" tried first) over lines 2000-2500.
// The selection's ends fall inside statements: only the whole statements between them move.
void BM_ExtractFunction500Lines(benchmark::State& state) {
  auto& m = big();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  const lsp::Range range{{2000, 0}, {2500, 0}};
  std::vector<double> samples;
  bool offered = false;
  for (auto _ : state) {
    const auto start = Clock::now();
    const Json actions = actions_for(m, Json::array(), range);
    samples.push_back(ms_since(start));
    for (const Json& a : actions) offered = offered || a["title"] == "Extract to function";
    benchmark::DoNotOptimize(actions);
  }
  state.counters["offered"] = offered ? 1 : 0;
  state.counters["p50_ms"] = bench::percentile(samples, 0.5);
  state.counters["p99_ms"] = bench::percentile(samples, 0.99);
}
BENCHMARK(BM_ExtractFunction500Lines)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_benchmarks_on_eight_threads(argc, argv); }
