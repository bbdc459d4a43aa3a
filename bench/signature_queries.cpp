// Signature help and function documentation on the generated cross-file add-on over the game
// API's packed stubs, every file analysed once in the workspace first (warm): signature help at
// every argument position of every call in 50 sampled files (p50, p99, max per query; goal p99
// at most 20 ms), and the documentation block of every stub function; allocations per query.
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default 500: about 500 files and 200,000 lines).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/analysis/queries/function_docs.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/signature_help.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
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

constexpr std::size_t kSampledFiles = 50;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The offsets signature help is asked at: right after each call's "(" and after each of its
// commas.
std::vector<engine::analysis::TextSize> argument_positions(const syntax::SyntaxTree& tree) {
  std::vector<engine::analysis::TextSize> offsets;
  for (const syntax::SyntaxNode node : syntax::SyntaxNode(&tree, 0).descendant_nodes()) {
    if (node.kind() != syntax::SyntaxKind::ArgumentList) continue;
    for (const syntax::SyntaxElement child : node.children()) {
      if (!child.is_token()) continue;
      const syntax::SyntaxKind kind = child.kind();
      if (kind == syntax::SyntaxKind::LeftBracket || kind == syntax::SyntaxKind::Comma)
        offsets.push_back(child.as_token().text_range().end);
    }
  }
  return offsets;
}

// The add-on, its workspace and every file's analysis, made once for the binary.
struct AnalysedAddon {
  bench::CrossFileAddon addon{"signature_queries", bench::module_count_from_env("ORVANE_BENCH_ADDON_FILES", 500)};
  std::unique_ptr<lsp::ServerState> state;
  std::vector<std::shared_ptr<const lsp::DocumentAnalysis>> analyses;
  std::uint64_t lines = 0;
  std::string error;

  AnalysedAddon() {
    try {
      state = bench::start_indexed_state(addon.root, bench::packed_stub_provider());
    } catch (const std::exception& e) {
      error = e.what();
      return;
    }
    const auto analyzer = lsp::make_pipeline_analyzer();
    for (const fs::path& file : state->scan.lua_files) {
      const std::string text = read_text(file);
      lines += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
      analyses.push_back(analyzer->analyze(file, text, state->config.get(), state->workspace_globals,
                                           state->plugin_codes()));
    }
  }
};

AnalysedAddon& analysed() {
  static AnalysedAddon made;
  return made;
}

// Every argument position of the sampled files, one query each, timed one by one.
void BM_SignatureHelpAtArguments(benchmark::State& state) {
  AnalysedAddon& a = analysed();
  if (!a.state) {
    state.SkipWithError(a.error.c_str());
    return;
  }
  const std::size_t step = std::max<std::size_t>(1, a.analyses.size() / kSampledFiles);
  std::vector<double> ms;
  std::size_t answered = 0;
  std::size_t allocations = 0;
  for (auto _ : state) {
    ms.clear();
    answered = 0;
    const std::size_t before = bench::allocations();
    for (std::size_t f = 0; f < a.analyses.size() && f / step < kSampledFiles; f += step) {
      const lsp::DocumentAnalysis& doc = *a.analyses[f];
      for (const engine::analysis::TextSize offset : argument_positions(*doc.tree)) {
        const auto start = Clock::now();
        const std::optional<queries::CallSignatures> help = queries::signature_help_at(*doc.file, *doc.tree, offset);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (help) ++answered;
        benchmark::DoNotOptimize(help);
      }
    }
    allocations = bench::allocations() - before;
  }
  state.counters["queries"] = static_cast<double>(ms.size());
  state.counters["answered"] = static_cast<double>(answered);
  state.counters["p50_ms"] = bench::percentile(ms, 0.5);
  state.counters["p99_ms"] = bench::percentile(ms, 0.99);
  state.counters["max_ms"] = bench::percentile(ms, 1.0);
  state.counters["allocs_per_query"] = ms.empty() ? 0 : static_cast<double>(allocations) / static_cast<double>(ms.size());
  state.counters["workspace_files"] = static_cast<double>(a.analyses.size());
  state.counters["workspace_lines"] = static_cast<double>(a.lines);
}
BENCHMARK(BM_SignatureHelpAtArguments)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The documentation block of every stub function, read through one file's analysis at the
// default query context.
void BM_FunctionDocsOfEveryStub(benchmark::State& state) {
  AnalysedAddon& a = analysed();
  if (!a.state || a.analyses.empty()) {
    state.SkipWithError(a.error.c_str());
    return;
  }
  const engine::analysis::FileAnalysis& file = *a.analyses.front()->file;
  const std::uint64_t stubs = file.store().stub_functions_end;
  std::size_t documented = 0;
  std::size_t allocations = 0;
  double best_ms = 1e300;
  for (auto _ : state) {
    documented = 0;
    const auto start = Clock::now();
    const std::size_t before = bench::allocations();
    for (std::uint64_t i = 0; i < stubs; ++i) {
      const std::optional<std::string> docs =
          queries::function_doc_markdown(file, engine::analysis::FunctionIndex(engine::analysis::GLOBAL_ID_BASE + i));
      if (docs) ++documented;
      benchmark::DoNotOptimize(docs);
    }
    allocations = bench::allocations() - before;
    best_ms = std::min(best_ms, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["functions"] = static_cast<double>(stubs);
  state.counters["documented"] = static_cast<double>(documented);
  state.counters["best_ms"] = best_ms;
  state.counters["ns_per_function"] = stubs ? best_ms * 1e6 / static_cast<double>(stubs) : 0;
  state.counters["allocs_per_function"] = stubs ? static_cast<double>(allocations) / static_cast<double>(stubs) : 0;
}
BENCHMARK(BM_FunctionDocsOfEveryStub)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks_on_eight_threads(argc, argv); }
