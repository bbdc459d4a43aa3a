// Inlay hints on the generated 500-module add-on with cross-file use against the game API's
// packed stubs, every file analysed once first (warm): a visible range of 60 lines at sampled
// places of 50 files, and a whole generated 10,000-line module. Counters: p50/p99/max per
// query in milliseconds, hints and allocations per query.
//
// Run: cmake --build build-bench --target orvane_bench_inlay_hints, then
// build-bench/bench/orvane_bench_inlay_hints. ORVANE_BENCH_ADDON_FILES sets the module count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "support/allocation_counter.hpp"
#include "cli/workspace_setup.hpp"
#include "engine/analysis/queries/inlay_hints.hpp"
#include "engine/config/config_set.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/percentile.hpp"
#include "syntax/parser.hpp"
#include "workspace/worker_pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
using engine::analysis::FileAnalysis;
using engine::analysis::queries::InlayHintItem;
using engine::analysis::queries::InlayHintSettings;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSampledFiles = 50;
constexpr std::size_t kVisibleLines = 60;
constexpr std::size_t kPlacesPerFile = 4;

struct AnalysedFile {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  std::shared_ptr<const FileAnalysis> file;
};

struct Workspace {
  bench::CrossFileAddon addon{"inlay_hints", bench::module_count_from_env("ORVANE_BENCH_ADDON_FILES", 500)};
  engine::config::ConfigSet config;
  std::optional<cli::CliWorkspace> cli;
  std::vector<AnalysedFile> sampled;
  AnalysedFile large;
};

std::shared_ptr<const syntax::SyntaxTree> parse_text(std::string text) {
  return std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
}

AnalysedFile analyse(const Workspace& w, std::string text, const fs::path& path) {
  AnalysedFile out;
  out.tree = parse_text(std::move(text));
  out.file = std::make_shared<const FileAnalysis>(cli::analyze_file(out.tree, w.cli->store, w.config, path));
  return out;
}

std::string read_text(const fs::path& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// Built once: the workspace, every file analysed (the cross-file cache warm), the samples.
// Null, with the benchmark skipped, when the build packed no stubs.
Workspace* workspace(benchmark::State& state) {
  static std::unique_ptr<Workspace> built;
  if (built) return built.get();
  if (const auto missing = bench::packed_stubs_missing()) {
    state.SkipWithError(missing->c_str());
    return nullptr;
  }
  built = std::make_unique<Workspace>();
  Workspace& w = *built;
  w.cli.emplace(cli::build_workspace({w.addon.root}, w.config, true, false, true, bench::packed_stubs_dir()));
  const std::vector<fs::path>& files = w.addon.folder.lua_files;
  std::vector<std::size_t> order(files.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  workspace::map_files(std::span<const std::size_t>(order), [&](std::size_t i) -> std::optional<bool> {
    const AnalysedFile analysed = analyse(w, read_text(files[i]), files[i]);
    benchmark::DoNotOptimize(analysed.file.get());
    return true;
  });
  const std::size_t step = std::max<std::size_t>(1, files.size() / kSampledFiles);
  for (std::size_t i = 0; i < files.size() && w.sampled.size() < kSampledFiles; i += step)
    w.sampled.push_back(analyse(w, read_text(files[i]), files[i]));

  bench::AddonFolderShape shape;
  shape.modules = 1;
  shape.cross_file = true;
  shape.min_lines = 10'000;
  shape.max_lines = 10'000;
  w.large = analyse(w, bench::addon_module_text(shape, 7), w.addon.root / "Modules" / "Large.lua");
  return &w;
}

// Byte offsets of the line starts, with the text's end last.
std::vector<engine::analysis::TextSize> line_starts(std::string_view text) {
  std::vector<engine::analysis::TextSize> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(static_cast<engine::analysis::TextSize>(i + 1));
  starts.push_back(static_cast<engine::analysis::TextSize>(text.size()));
  return starts;
}

struct Query {
  const AnalysedFile* file = nullptr;
  engine::analysis::TextSize start = 0;
  engine::analysis::TextSize end = 0;
};

// Times each query on its own; reports the spread, the hints and the allocations per query.
void run_queries(benchmark::State& state, const std::vector<Query>& queries) {
  const InlayHintSettings settings;  // the defaults of an unset configuration
  std::vector<double> ms;
  std::size_t hints = 0;
  std::size_t allocations = 0;
  std::size_t runs = 0;
  for (auto _ : state) {
    for (const Query& q : queries) {
      const std::size_t before = bench::allocations();
      const auto start = Clock::now();
      const std::vector<InlayHintItem> out =
          engine::analysis::queries::inlay_hints_in_range(*q.file->file, *q.file->tree, q.start, q.end, settings);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      allocations += bench::allocations() - before;
      hints += out.size();
      ++runs;
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["queries"] = static_cast<double>(queries.size());
  state.counters["p50_ms"] = bench::percentile(ms, 0.5);
  state.counters["p99_ms"] = bench::percentile(ms, 0.99);
  state.counters["max_ms"] = bench::percentile(ms, 1.0);
  state.counters["hints/query"] = static_cast<double>(hints) / static_cast<double>(std::max<std::size_t>(runs, 1));
  state.counters["allocs/query"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::size_t>(runs, 1));
}

// 60 lines at the start, two inner places and the end of each sampled file.
void BM_InlayHintsVisibleRange(benchmark::State& state) {
  const Workspace* w = workspace(state);
  if (!w) return;
  std::vector<Query> queries;
  for (const AnalysedFile& f : w->sampled) {
    const std::vector<engine::analysis::TextSize> starts = line_starts(f.tree->source());
    const std::size_t lines = starts.size() - 1;
    for (std::size_t k = 0; k < kPlacesPerFile; ++k) {
      const std::size_t first = lines > kVisibleLines ? (lines - kVisibleLines) * k / (kPlacesPerFile - 1) : 0;
      const std::size_t last = std::min(lines, first + kVisibleLines);
      queries.push_back(Query{&f, starts[first], starts[last]});
    }
  }
  state.counters["files"] = static_cast<double>(w->addon.folder.lua_files.size());
  run_queries(state, queries);
}
BENCHMARK(BM_InlayHintsVisibleRange)->Unit(benchmark::kMillisecond)->Iterations(3);

// 60 lines at ten places of the 10,000-line module, and the whole of it.
void BM_InlayHintsLargeFile(benchmark::State& state) {
  const Workspace* w = workspace(state);
  if (!w) return;
  const AnalysedFile& f = w->large;
  const std::vector<engine::analysis::TextSize> starts = line_starts(f.tree->source());
  const std::size_t lines = starts.size() - 1;
  std::vector<Query> queries;
  if (state.range(0) == 0) {
    for (std::size_t k = 0; k < 10; ++k) {
      const std::size_t first = (lines - std::min(lines, kVisibleLines)) * k / 9;
      queries.push_back(Query{&f, starts[first], starts[std::min(lines, first + kVisibleLines)]});
    }
  } else {
    queries.push_back(Query{&f, 0, starts.back()});
  }
  state.counters["lines"] = static_cast<double>(lines);
  run_queries(state, queries);
}
BENCHMARK(BM_InlayHintsLargeFile)->ArgName("whole")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
