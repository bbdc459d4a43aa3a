// Document symbols, folding ranges, semantic tokens (classification and encoding, whole file
// and 100-line ranges) on a generated 10,000-line module of the 500-module cross-file add-on
// against the game API's packed stubs, every file analysed once first (warm); the encoder on a
// 1 MB one-line text; the path-access report over sampled files, per MB of source.
//
// Run: cmake --build build-bench --target orvane_bench_structure_queries, then
// build-bench/bench/orvane_bench_structure_queries. ORVANE_BENCH_ADDON_FILES sets the module count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "cli/workspace_setup.hpp"
#include "engine/analysis/queries/access_paths/table_path_maps.hpp"
#include "engine/analysis/queries/document_symbols.hpp"
#include "engine/analysis/queries/path_accesses.hpp"
#include "engine/analysis/queries/semantic_tokens.hpp"
#include "engine/config/config_set.hpp"
#include "server/lsp/folding_ranges.hpp"
#include "server/lsp/semantic_token_encoding.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/percentile.hpp"
#include "syntax/parser.hpp"
#include "workspace/worker_pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
using engine::analysis::FileAnalysis;
using engine::analysis::queries::SemanticToken;
using Clock = std::chrono::steady_clock;

// Times editor queries and a report on one workspace that is built on first use and kept for the
// rest of the process. `structure_workspace` sets up the store, analyses every module once, and
// then keeps a spread of sampled modules, at most this many, along with one large module.
// Benchmarks that need it return early when it gives null, since it has then marked the run as
// skipped. Most of them hand their work to `timed`, which collects one duration per iteration. The
// encoder benchmark makes its own text and tokens and needs no workspace.
constexpr std::size_t kReportFiles = 50;

// The queries take both parts together, and the analysis is made from this very tree, so the two
// must not be mixed with those of another module.
struct AnalysedModule {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  std::shared_ptr<const FileAnalysis> file;
};

struct StructureWorkspace {
  bench::CrossFileAddon addon{"structure_queries", bench::module_count_from_env("ORVANE_BENCH_ADDON_FILES", 500)};
  engine::config::ConfigSet config;
  // Optional because it can be built only once `addon` and `config` exist. Being declared after
  // them, it is also destroyed before them.
  std::optional<cli::CliWorkspace> cli;
  std::vector<AnalysedModule> sampled;
  AnalysedModule large;
};

// Returns an empty text when the file cannot be opened. The read loop stops when `fread` returns
// 0, at the end of the file and on an error alike.
std::string read_module(const fs::path& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// Reads the store through `w.cli`, so it may be called only after the workspace has been emplaced.
AnalysedModule analyse_module(const StructureWorkspace& w, const std::string& text, const fs::path& path) {
  AnalysedModule out;
  out.tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  out.file = std::make_shared<const FileAnalysis>(cli::analyze_file(out.tree, w.cli->store, w.config, path));
  return out;
}

StructureWorkspace* structure_workspace(benchmark::State& state) {
  static std::unique_ptr<StructureWorkspace> built;
  // Stays null as long as the packed stubs are missing, so each benchmark checks again and is
  // skipped with the message instead of running.
  if (built) return built.get();
  if (const auto missing = bench::packed_stubs_missing()) {
    state.SkipWithError(missing->c_str());
    return nullptr;
  }
  built = std::make_unique<StructureWorkspace>();
  StructureWorkspace& w = *built;
  w.cli.emplace(cli::build_workspace({w.addon.root}, w.config, true, false, true, bench::packed_stubs_dir()));
  const std::vector<fs::path>& files = w.addon.folder.lua_files;
  // `map_files` works on a span of items; plain indices serve as the items, and the callback looks
  // up the path by index.
  std::vector<std::size_t> order(files.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The results are dropped, as this round only brings the workspace into its warm state. The
  // callback reads shared data and writes only to its own locals.
  workspace::map_files(std::span<const std::size_t>(order), [&](std::size_t i) -> std::optional<bool> {
    const AnalysedModule analysed = analyse_module(w, read_module(files[i]), files[i]);
    benchmark::DoNotOptimize(analysed.file.get());
    return true;
  });
  // Spreads the sample over the module list: 500 files give a step of 10 and the indices 0, 10 up
  // to 490. With fewer than 50 files the division gives 0, and the lower bound of 1 keeps the loop
  // advancing and takes every file.
  const std::size_t step = std::max<std::size_t>(1, files.size() / kReportFiles);
  for (std::size_t i = 0; i < files.size() && w.sampled.size() < kReportFiles; i += step)
    w.sampled.push_back(analyse_module(w, read_module(files[i]), files[i]));
  bench::AddonFolderShape shape;
  shape.modules = 1;
  shape.cross_file = true;
  shape.min_lines = 10'000;
  shape.max_lines = 10'000;
  // The large module is analysed from memory under a path inside the add-on. It comes after the
  // sampling and is not part of `files`, so the report never includes it.
  w.large = analyse_module(w, bench::addon_module_text(shape, 7), w.addon.root / "Modules" / "Large.lua");
  return &w;
}

// Runs `body` once per iteration and reports the spread in milliseconds.
template <class F>
void timed(benchmark::State& state, F&& body) {
  // The samples are taken with a separate clock because the library reports a mean per run, which
  // would hide a single slow iteration. Percentile 1.0 is the slowest one.
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["p50_ms"] = bench::percentile(ms, 0.5);
  state.counters["max_ms"] = bench::percentile(ms, 1.0);
}

void BM_DocumentSymbolsLargeModule(benchmark::State& state) {
  const StructureWorkspace* w = structure_workspace(state);
  if (!w) return;
  std::size_t symbols = 0;
  timed(state, [&] {
    // The result is destroyed inside the body, so freeing it counts towards the time. The size
    // covers the top-level entries only.
    const auto out = engine::analysis::queries::document_symbols(*w->large.file, *w->large.tree);
    symbols = out.size();
    benchmark::DoNotOptimize(out.data());
  });
  state.counters["top_symbols"] = static_cast<double>(symbols);
}
BENCHMARK(BM_DocumentSymbolsLargeModule)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FoldingRangesLargeModule(benchmark::State& state) {
  const StructureWorkspace* w = structure_workspace(state);
  if (!w) return;
  std::size_t ranges = 0;
  timed(state, [&] {
    const auto out = server::lsp::folding_ranges(*w->large.tree, w->large.tree->source(), {});
    ranges = out.size();
    benchmark::DoNotOptimize(out.data());
  });
  state.counters["ranges"] = static_cast<double>(ranges);
}
BENCHMARK(BM_FoldingRangesLargeModule)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SemanticTokensFullLargeModule(benchmark::State& state) {
  const StructureWorkspace* w = structure_workspace(state);
  if (!w) return;
  std::size_t tokens = 0;
  timed(state, [&] {
    // Classification and encoding share one sample, so the figure is for the whole path from
    // analysis to encoded data.
    const auto classified = engine::analysis::queries::semantic_tokens(*w->large.file, *w->large.tree);
    const auto data = server::lsp::encode_semantic_tokens(classified, w->large.tree->source(), false);
    tokens = classified.size();
    benchmark::DoNotOptimize(data.data());
  });
  state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_SemanticTokensFullLargeModule)->Unit(benchmark::kMillisecond)->Iterations(10);

// 100 lines at ten places of the module, each timed on its own.
void BM_SemanticTokensRange100Lines(benchmark::State& state) {
  const StructureWorkspace* w = structure_workspace(state);
  if (!w) return;
  const std::string_view text = w->large.tree->source();
  // Holds the offset of each line's first byte: "a\nb\n" gives 0, 2 and 4, the last being the
  // empty line after the final break.
  std::vector<std::uint32_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(static_cast<std::uint32_t>(i + 1));
  const std::size_t lines = starts.size();
  std::vector<double> ms;
  for (auto _ : state) {
    for (std::size_t k = 0; k < 10; ++k) {
      // Places ten windows evenly from the first line to the last that fits. With 10,001 starts
      // they begin at 0, 1100 and so on up to 9900, and `first + 100` is then 10,000, the last
      // valid index. The text needs at least 101 line starts, because the subtraction is unsigned.
      const std::size_t first = (lines - 101) * k / 9;
      const auto start = Clock::now();
      const auto classified =
          engine::analysis::queries::semantic_tokens_in_range(*w->large.file, *w->large.tree, starts[first], starts[first + 100]);
      const auto data = server::lsp::encode_semantic_tokens(classified, text, false);
      // Every window is a sample of its own, so 3 iterations yield 30 values for the percentiles.
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      benchmark::DoNotOptimize(data.data());
    }
  }
  state.counters["p50_ms"] = bench::percentile(ms, 0.5);
  state.counters["max_ms"] = bench::percentile(ms, 1.0);
}
BENCHMARK(BM_SemanticTokensRange100Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

// A minified 1 MB one-line text with a token every 8 bytes, some characters outside ASCII.
void BM_EncodeOneLineMegabyte(benchmark::State& state) {
  std::string text;
  while (text.size() < (1u << 20)) text += (text.size() % 64 == 0) ? "\xC3\xA9 x=f(1)" : "a.b(c); ";
  std::vector<SemanticToken> tokens;
  // Produces about 131,000 tokens of three bytes, and the bound keeps the last one inside the
  // text. As they all lie on one line, an encoder that measured each position from the start of
  // the line would take quadratic time here.
  for (std::uint32_t at = 0; at + 8 < text.size(); at += 8) tokens.push_back({at, 3, 0, 0});
  timed(state, [&] {
    const auto data = server::lsp::encode_semantic_tokens(tokens, text, false);
    benchmark::DoNotOptimize(data.data());
  });
  state.counters["tokens"] = static_cast<double>(tokens.size());
}
BENCHMARK(BM_EncodeOneLineMegabyte)->Unit(benchmark::kMillisecond)->Iterations(10);

// The report over the sampled modules, with the store's table-path map built beforehand.
void BM_PathAccessesReport(benchmark::State& state) {
  const StructureWorkspace* w = structure_workspace(state);
  if (!w) return;
  const auto& store_map = engine::analysis::queries::store_table_paths(*w->cli->store);
  std::size_t bytes = 0;
  for (const AnalysedModule& m : w->sampled) bytes += m.tree->source().size();
  std::size_t entries = 0;
  double total_ms = 0;
  std::size_t runs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    // Reset in each iteration so that the counter gives the entries of one report, not the sum
    // over all runs.
    entries = 0;
    for (const AnalysedModule& m : w->sampled)
      entries += engine::analysis::queries::path_accesses_report(*m.file, *m.tree, store_map).size();
    total_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ++runs;
  }
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["MB"] = mb;
  // Average time of one run divided by the source size in units of 2^20 bytes: 300 ms over 3 runs
  // on 2 MB give 50. The lower bound on `runs` avoids a division by zero when no iteration ran.
  state.counters["ms_per_MB"] = total_ms / static_cast<double>(std::max<std::size_t>(runs, 1)) / mb;
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_PathAccessesReport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
