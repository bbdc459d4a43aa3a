// Completion on the generated cross-file add-on over the game API's packed stubs, every file
// analysed once in the workspace first (warm): at file level with an empty prefix (every
// global of the store), with one and two letters, the members of a 500-field class, after
// `_G.`, the string values of a 2,000-event parameter and an annotation type position
// (p50, p99, max per request; goal p99 at most 50 ms); allocations and bytes per item; and
// resolve apart, per item.
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default 500: about 500 files and 200,000 lines).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/analysis/queries/completion/completion_entry.hpp"
#include "engine/analysis/queries/completion/resolve_item.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "support/addon_folder.hpp"
#include "support/allocation_counter.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/percentile.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
namespace lsp = server::lsp;
namespace queries = engine::analysis::queries;
using Clock = std::chrono::steady_clock;
using engine::analysis::TextSize;

constexpr std::size_t kSampledFiles = 50;

std::string read_completion_bench_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct CompletionAddon {
  bench::CrossFileAddon addon{"completion_queries", bench::module_count_from_env("ORVANE_BENCH_ADDON_FILES", 500)};
  std::unique_ptr<lsp::ServerState> state;
  std::shared_ptr<const lsp::DocumentAnalyzer> analyzer;
  std::vector<std::string> texts;
  std::vector<std::shared_ptr<const lsp::DocumentAnalysis>> analyses;
  std::uint64_t lines = 0;
  std::string error;

  CompletionAddon() {
    // Without the build's stubs the global lists would be the file's alone: refuse rather
    // than measure that.
    if (auto missing = bench::packed_stubs_missing()) {
      error = *missing;
      return;
    }
    try {
      state = bench::start_indexed_state(addon.root, bench::packed_stub_provider());
    } catch (const std::exception& e) {
      error = e.what();
      return;
    }
    analyzer = lsp::make_pipeline_analyzer();
    for (const fs::path& file : state->scan.lua_files) {
      std::string text = read_completion_bench_text(file);
      lines += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
      analyses.push_back(analyzer->analyze(file, text, state->config.get(), state->workspace_globals,
                                           state->plugin_codes()));
      texts.push_back(std::move(text));
    }
  }

  std::shared_ptr<const lsp::DocumentAnalysis> analyse_extra(const std::string& name, const std::string& text) {
    return analyzer->analyze(addon.root / name, text, state->config.get(), state->workspace_globals,
                             state->plugin_codes());
  }

  // Every `step`-th workspace file, up to the sample size.
  std::vector<std::size_t> sampled() const {
    const std::size_t step = std::max<std::size_t>(1, analyses.size() / kSampledFiles);
    std::vector<std::size_t> out;
    for (std::size_t f = 0; f < analyses.size() && out.size() < kSampledFiles; f += step) out.push_back(f);
    return out;
  }
};

CompletionAddon& completion_addon() {
  static CompletionAddon made;
  return made;
}

// A document with the cursor at the end of its text.
struct CursorDoc {
  std::shared_ptr<const lsp::DocumentAnalysis> doc;
  TextSize offset = 0;
};

// Requests at each document's cursor; the answers of the last round are kept for resolve.
void complete_each(benchmark::State& state, const std::vector<CursorDoc>& docs) {
  std::vector<double> ms;
  std::size_t items = 0;
  std::size_t allocations = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    ms.clear();
    items = 0;
    const std::size_t allocs_before = bench::allocations();
    const std::size_t bytes_before = bench::allocated_bytes();
    for (const CursorDoc& d : docs) {
      const auto start = Clock::now();
      const auto answer =
          queries::complete_at(*d.doc->file, *d.doc->tree, d.offset, d.doc->tree->source(), false, false);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (answer) items += answer->size();
      benchmark::DoNotOptimize(answer);
    }
    allocations = bench::allocations() - allocs_before;
    bytes = bench::allocated_bytes() - bytes_before;
  }
  state.counters["requests"] = static_cast<double>(ms.size());
  state.counters["items_per_request"] = ms.empty() ? 0 : static_cast<double>(items) / static_cast<double>(ms.size());
  state.counters["p50_ms"] = bench::percentile(ms, 0.5);
  state.counters["p99_ms"] = bench::percentile(ms, 0.99);
  state.counters["max_ms"] = bench::percentile(ms, 1.0);
  state.counters["allocs_per_item"] = items == 0 ? 0 : static_cast<double>(allocations) / static_cast<double>(items);
  state.counters["bytes_per_item"] = items == 0 ? 0 : static_cast<double>(bytes) / static_cast<double>(items);
}

// Sampled workspace files with `typed` on a line of its own before the module's closing
// `return` (a statement after it would not parse), the cursor at its end.
std::vector<CursorDoc> file_level_docs(CompletionAddon& a, const std::string& typed) {
  std::vector<CursorDoc> docs;
  for (const std::size_t f : a.sampled()) {
    const std::string& original = a.texts[f];
    const std::size_t last_return = original.rfind("\nreturn ");
    const std::size_t at = last_return == std::string::npos ? original.size() : last_return + 1;
    const std::string text = original.substr(0, at) + typed + "\n" + original.substr(at);
    docs.push_back({a.analyse_extra("FileLevel" + std::to_string(f) + ".lua", text),
                    static_cast<TextSize>(at + typed.size())});
  }
  return docs;
}

// One document made of `text`, completed at its end.
std::vector<CursorDoc> one_doc(CompletionAddon& a, const std::string& name, const std::string& text,
                               TextSize back = 0) {
  return {{a.analyse_extra(name, text), static_cast<TextSize>(text.size() - back)}};
}

#define ORVANE_COMPLETION_BENCH_ADDON(a)   \
  CompletionAddon& a = completion_addon(); \
  if (!a.state) {                          \
    state.SkipWithError(a.error.c_str());  \
    return;                                \
  }

void BM_CompleteFileLevelEmptyPrefix(benchmark::State& state) {
  ORVANE_COMPLETION_BENCH_ADDON(a)
  complete_each(state, file_level_docs(a, ""));
  state.counters["workspace_files"] = static_cast<double>(a.analyses.size());
  state.counters["workspace_lines"] = static_cast<double>(a.lines);
}
BENCHMARK(BM_CompleteFileLevelEmptyPrefix)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompleteFileLevelOneLetter(benchmark::State& state) {
  ORVANE_COMPLETION_BENCH_ADDON(a)
  complete_each(state, file_level_docs(a, "C"));
}
BENCHMARK(BM_CompleteFileLevelOneLetter)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompleteFileLevelTwoLetters(benchmark::State& state) {
  ORVANE_COMPLETION_BENCH_ADDON(a)
  complete_each(state, file_level_docs(a, "Cr"));
}
BENCHMARK(BM_CompleteFileLevelTwoLetters)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string wide_class_text() {
  std::string text = "---@class Wide\n";
  for (int f = 0; f < 500; ++f) text += "---@field field" + std::to_string(f) + " number\n";
  text += "local Wide = {}\n---@type Wide\nlocal w\nlocal y = w.";
  return text;
}

void BM_CompleteMembersOf500FieldClass(benchmark::State& state) {
  ORVANE_COMPLETION_BENCH_ADDON(a)
  complete_each(state, one_doc(a, "Wide.lua", wide_class_text()));
}
BENCHMARK(BM_CompleteMembersOf500FieldClass)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompleteAfterGlobalTable(benchmark::State& state) {
  ORVANE_COMPLETION_BENCH_ADDON(a)
  complete_each(state, one_doc(a, "Globals.lua", "local y = _G."));
}
BENCHMARK(BM_CompleteAfterGlobalTable)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string event_parameter_text() {
  std::string text = "---@alias BenchEvent\n";
  for (int e = 0; e < 2000; ++e) text += "---|\"BENCH_EVENT_" + std::to_string(e) + "\"\n";
  text += "---@param event BenchEvent\nlocal function listen(event) end\nlisten(\"\")\n";
  return text;
}

void BM_CompleteStringValuesOf2000Events(benchmark::State& state) {
  ORVANE_COMPLETION_BENCH_ADDON(a)
  // The cursor between the quotes of `listen("")`.
  complete_each(state, one_doc(a, "Events.lua", event_parameter_text(), 3));
}
BENCHMARK(BM_CompleteStringValuesOf2000Events)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompleteAnnotationTypePosition(benchmark::State& state) {
  ORVANE_COMPLETION_BENCH_ADDON(a)
  complete_each(state, one_doc(a, "Typed.lua", "local x = 1\n---@type F"));
}
BENCHMARK(BM_CompleteAnnotationTypePosition)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resolve of each item of a file-level empty-prefix answer and of the 500 members, timed per item.
void resolve_all(benchmark::State& state, const CursorDoc& d) {
  const auto answer = queries::complete_at(*d.doc->file, *d.doc->tree, d.offset, d.doc->tree->source(), false, false);
  if (!answer || answer->empty()) {
    state.SkipWithError("no items to resolve");
    return;
  }
  std::vector<double> us;
  std::size_t resolved = 0;
  std::size_t allocations = 0;
  for (auto _ : state) {
    us.clear();
    resolved = 0;
    const std::size_t before = bench::allocations();
    for (const queries::CompletionItem& item : *answer) {
      if (!item.data) continue;
      const auto start = Clock::now();
      const std::optional<std::string> detail =
          queries::resolve_completion_item(*d.doc->file, *d.doc->tree, item.label, *item.data);
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      if (detail) ++resolved;
      benchmark::DoNotOptimize(detail);
    }
    allocations = bench::allocations() - before;
  }
  state.counters["items"] = static_cast<double>(us.size());
  state.counters["resolved"] = static_cast<double>(resolved);
  state.counters["p50_us"] = bench::percentile(us, 0.5);
  state.counters["p99_us"] = bench::percentile(us, 0.99);
  state.counters["max_us"] = bench::percentile(us, 1.0);
  state.counters["allocs_per_item"] = us.empty() ? 0 : static_cast<double>(allocations) / static_cast<double>(us.size());
}

void BM_ResolveFileLevelItems(benchmark::State& state) {
  ORVANE_COMPLETION_BENCH_ADDON(a)
  resolve_all(state, file_level_docs(a, "").front());
}
BENCHMARK(BM_ResolveFileLevelItems)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResolveMembersOf500FieldClass(benchmark::State& state) {
  ORVANE_COMPLETION_BENCH_ADDON(a)
  resolve_all(state, one_doc(a, "Wide.lua", wide_class_text()).front());
}
BENCHMARK(BM_ResolveMembersOf500FieldClass)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks_on_eight_threads(argc, argv); }
