// Hover on the generated cross-file add-on over the game API's packed stubs, every file
// analysed once in the workspace first (warm): hover at every name token of 50 sampled files
// (p50, p99, max per query; goal p99 at most 30 ms), the same on one 10,000-line module (also
// with the expression lookups done by scans), the type links of a 200-field class block;
// allocations per hover.
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default 500: about 500 files and 200,000 lines).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/analysis/queries/declaration_header.hpp"
#include "engine/analysis/queries/hover.hpp"
#include "engine/analysis/queries/hover_type_links.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "support/addon_folder.hpp"
#include "support/allocation_counter.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/percentile.hpp"
#include "syntax/syntax_kind.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
namespace lsp = server::lsp;
namespace queries = engine::analysis::queries;
using Clock = std::chrono::steady_clock;

// An upper bound: a workspace with fewer files is hovered in full.
constexpr std::size_t kSampledFiles = 50;

// Binary mode leaves line endings untouched, so token offsets match the bytes on disk. An
// unreadable file gives an empty string.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One offset inside each Name token.
std::vector<engine::analysis::TextSize> name_offsets(const syntax::SyntaxTree& tree) {
  std::vector<engine::analysis::TextSize> offsets;
  for (std::uint32_t i = 0; i < tree.tokens().size(); ++i) {
    const syntax::SyntaxToken token(&tree, i);
    // Every occurrence counts, so a name used ten times in a file yields ten hover queries.
    // Keywords and strings are other token kinds and are left out.
    if (token.kind() == syntax::SyntaxKind::Name) offsets.push_back(token.text_range().start);
  }
  return offsets;
}

// Setup shared by all hover benchmarks. A null state means setup failed and error holds the
// reason; that is the one test the benchmarks make. The analyses stay alive as long as this
// object, which lets the benchmarks pass raw pointers to them.
struct AnalysedAddon {
  bench::CrossFileAddon addon{"hover_queries", bench::module_count_from_env("ORVANE_BENCH_ADDON_FILES", 500)};
  std::unique_ptr<lsp::ServerState> state;
  std::shared_ptr<const lsp::DocumentAnalyzer> analyzer;
  std::vector<std::shared_ptr<const lsp::DocumentAnalysis>> analyses;
  std::uint64_t lines = 0;
  std::string error;

  AnalysedAddon() {
    // Without the build's stubs every API name would hover as unknown: refuse rather than
    // measure that.
    if (auto missing = bench::packed_stubs_missing()) {
      // Returning here leaves state null, which makes each benchmark skip with this message.
      error = *missing;
      return;
    }
    try {
      // If this throws, the assignment doesn't happen and state stays null, as the benchmarks'
      // check expects.
      state = bench::start_indexed_state(addon.root, bench::packed_stub_provider());
    } catch (const std::exception& e) {
      error = e.what();
      return;
    }
    analyzer = lsp::make_pipeline_analyzer();
    for (const fs::path& file : state->scan.lua_files) {
      const std::string text = read_text(file);
      // Counts newline characters, so a last line without one is not included.
      lines += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
      analyses.push_back(analyzer->analyze(file, text, state->config.get(), state->workspace_globals,
                                           state->plugin_codes()));
    }
  }

  // Analyses a text against the indexed workspace without writing it to disk or adding it to
  // analyses, so the workspace counters don't change. The name only forms the path. Call it only
  // after checking state, since analyzer is null when setup failed. The caller must hold the
  // returned pointer while it uses the document.
  std::shared_ptr<const lsp::DocumentAnalysis> analyse_extra(const std::string& name, const std::string& text) {
    return analyzer->analyze(addon.root / name, text, state->config.get(), state->workspace_globals,
                             state->plugin_codes());
  }
};

AnalysedAddon& analysed() {
  static AnalysedAddon made;
  return made;
}

// One iteration is a full pass over every name in all the documents, so the benchmark's own time
// is that of a pass; single hovers are described by the counters. The documents are borrowed and
// must outlive the call.
void hover_every_name(benchmark::State& state, const std::vector<const lsp::DocumentAnalysis*>& docs,
                      bool by_scans = false) {
  std::vector<double> ms;
  std::size_t answered = 0;
  std::size_t allocations = 0;
  for (auto _ : state) {
    // Starting each pass afresh makes the percentiles and counts describe the last pass alone, not
    // a mix of all of them.
    ms.clear();
    answered = 0;
    // The count spans the whole pass, so it also takes in the offset lists built for each file,
    // not just the hovers.
    const std::size_t before = bench::allocations();
    for (const lsp::DocumentAnalysis* doc : docs) {
      for (const engine::analysis::TextSize offset : name_offsets(*doc->tree)) {
        const auto start = Clock::now();
        const std::optional<queries::HoverResult> hover = by_scans
                                                              ? queries::hover_at_by_scans(*doc->file, *doc->tree, offset)
                                                              : queries::hover_at(*doc->file, *doc->tree, offset);
        // The elapsed time is worked out before push_back runs, so growth of the vector isn't
        // charged to a hover. Listing the offsets also falls outside the timed span.
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (hover) ++answered;
        benchmark::DoNotOptimize(hover);
      }
    }
    allocations = bench::allocations() - before;
  }
  state.counters["queries"] = static_cast<double>(ms.size());
  state.counters["answered"] = static_cast<double>(answered);
  state.counters["p50_ms"] = bench::percentile(ms, 0.5);
  state.counters["p99_ms"] = bench::percentile(ms, 0.99);
  state.counters["max_ms"] = bench::percentile(ms, 1.0);
  // With no names there is nothing to divide by, so the figure is 0.
  state.counters["allocs_per_hover"] =
      ms.empty() ? 0 : static_cast<double>(allocations) / static_cast<double>(ms.size());
}

void BM_HoverAtNameTokens(benchmark::State& state) {
  AnalysedAddon& a = analysed();
  if (!a.state) {
    state.SkipWithError(a.error.c_str());
    return;
  }
  // Spreads the sample over the workspace: 500 files give a step of 10 and files 0, 10, ... 490.
  // With 30 files the division gives 0, and the minimum of 1 keeps the loop below moving.
  const std::size_t step = std::max<std::size_t>(1, a.analyses.size() / kSampledFiles);
  std::vector<const lsp::DocumentAnalysis*> docs;
  // The size check is needed besides the step: 120 files give a step of 2 and 60 candidates, of
  // which the first 50 are taken.
  for (std::size_t f = 0; f < a.analyses.size() && docs.size() < kSampledFiles; f += step) docs.push_back(a.analyses[f].get());
  hover_every_name(state, docs);
  state.counters["workspace_files"] = static_cast<double>(a.analyses.size());
  state.counters["workspace_lines"] = static_cast<double>(a.lines);
}
BENCHMARK(BM_HoverAtNameTokens)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 10,000-line module; with `by_scans`, every expression lookup scans the file instead of
// reading the indexes one hover builds, for comparison.
void hover_large_file(benchmark::State& state, bool by_scans) {
  AnalysedAddon& a = analysed();
  if (!a.state) {
    state.SkipWithError(a.error.c_str());
    return;
  }
  bench::AddonFolderShape shape;
  shape.cross_file = true;
  // Equal bounds pin the module's length instead of leaving it a range.
  shape.min_lines = 10'000;
  shape.max_lines = 10'000;
  const std::string text = bench::addon_module_text(shape, 1);
  const std::shared_ptr<const lsp::DocumentAnalysis> doc = a.analyse_extra("Large.lua", text);
  // Only a raw pointer is handed over; the local doc keeps the analysis alive until the call
  // returns.
  hover_every_name(state, {doc.get()}, by_scans);
  state.counters["file_lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}

void BM_HoverAtNameTokensLargeFile(benchmark::State& state) { hover_large_file(state, false); }
BENCHMARK(BM_HoverAtNameTokensLargeFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HoverAtNameTokensLargeFileByScans(benchmark::State& state) { hover_large_file(state, true); }
BENCHMARK(BM_HoverAtNameTokensLargeFileByScans)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HoverTypeLinksOf200FieldClass(benchmark::State& state) {
  AnalysedAddon& a = analysed();
  if (!a.state) {
    state.SkipWithError(a.error.c_str());
    return;
  }
  std::string text;
  for (int c = 0; c < 20; ++c) text += "---@class Part" + std::to_string(c) + "\nlocal Part" + std::to_string(c) + " = {}\n";
  text += "---@class Wide\n";
  // The remainder spreads the fields over the 20 Part classes: f37 has type Part17|Frame, and each
  // Part is named by ten fields. Frame is not declared in this text.
  for (int f = 0; f < 200; ++f) text += "---@field f" + std::to_string(f) + " Part" + std::to_string(f % 20) + "|Frame\n";
  text += "local Wide = {}\n";
  const std::shared_ptr<const lsp::DocumentAnalysis> doc = a.analyse_extra("Wide.lua", text);
  // The header is made once, ahead of the loop, so only the search for links in its text is timed.
  const std::optional<queries::HoverResult> header = queries::hover_declaration_header(*doc->file, "Wide");
  if (!header) {
    state.SkipWithError("no header for Wide");
    return;
  }
  std::size_t links = 0;
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = bench::allocations();
    const std::vector<queries::TypeLink> found = queries::hover_type_links(*doc->file, header->text);
    // Overwritten in each iteration, so the allocs counter is the total for the last single query,
    // not an average.
    allocations = bench::allocations() - before;
    links = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["links"] = static_cast<double>(links);
  state.counters["text_bytes"] = static_cast<double>(header->text.size());
  state.counters["allocs"] = static_cast<double>(allocations);
}
// No fixed iteration count here, unlike the hover passes above: the library chooses how often to
// repeat so short a query.
BENCHMARK(BM_HoverTypeLinksOf200FieldClass)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks_on_eight_threads(argc, argv); }
