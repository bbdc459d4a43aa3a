// `crossfile-types` over a generated 200-file add-on with cross-file use against the packed
// stubs: the command's steps in process at eight threads and at one, with the share of the
// path-access reports and of the gathering and report; then `normalize_type_text` over
// 100,000 type texts gathered from that run.
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default 200).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "cli/crossfile/crossfile_report.hpp"
#include "cli/crossfile/file_accesses.hpp"
#include "cli/crossfile/folding.hpp"
#include "cli/crossfile/path_table.hpp"
#include "cli/crossfile/type_texts.hpp"
#include "cli/workspace_setup.hpp"
#include "engine/analysis/queries/access_paths/table_path_maps.hpp"
#include "engine/config/config_set.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "workspace/worker_pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bench::CrossFileAddon& crossfile_addon() {
  static bench::CrossFileAddon made("crossfile_types");
  return made;
}

struct CrossfileRun {
  double workspace_s = 0;  // stubs, scan, workspace layer, table paths, discovery
  double accesses_s = 0;   // per file: read, parse, analysis, path-access report (pool)
  double analysis_s = 0;   // the same files with read, parse and analysis only (pool)
  double report_s = 0;     // gathering, shared paths, classification, folding, report text
  std::size_t records = 0;
  std::size_t report_bytes = 0;
  std::vector<std::string> type_texts;
};

CrossfileRun run_crossfile(const fs::path& folder, bool keep_texts) {
  CrossfileRun run;
  auto start = Clock::now();
  engine::config::ConfigSet config;
  const cli::CliWorkspace workspace = cli::build_workspace({folder}, config, true, false, true, bench::packed_stubs_dir());
  const auto& table_paths = engine::analysis::queries::store_table_paths(*workspace.store);
  std::vector<fs::path> files;
  cli::discover_lua_files(folder, files, config, false);
  std::sort(files.begin(), files.end());
  run.workspace_s = seconds_since(start);

  std::vector<std::uint64_t> indices(files.size());
  std::iota(indices.begin(), indices.end(), std::uint64_t{0});
  start = Clock::now();
  auto per_file = workspace::map_files(
      indices, [&](const std::uint64_t& i) -> std::optional<std::vector<cli::crossfile::AccessRecord>> {
        return cli::crossfile::collect_file_accesses(i, files[i], workspace.store, config, table_paths);
      });
  run.accesses_s = seconds_since(start);

  start = Clock::now();
  (void)workspace::map_files(indices, [&](const std::uint64_t& i) -> std::optional<bool> {
    syntax::SourceText read = syntax::read_source_file(files[i]);
    if (!read.ok()) return false;
    const std::string text = std::move(read).value();
    auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
    auto analysis = cli::analyze_file(tree, workspace.store, config, files[i]);
    benchmark::DoNotOptimize(&analysis);
    return true;
  });
  run.analysis_s = seconds_since(start);

  start = Clock::now();
  std::vector<cli::crossfile::AccessRecord> records;
  for (auto& list : per_file) std::move(list.begin(), list.end(), std::back_inserter(records));
  run.records = records.size();
  if (keep_texts) {
    for (const auto& r : records) run.type_texts.push_back(r.type_text);
  }
  cli::crossfile::FolderReport report;
  report.folder = folder;
  report.files = files;
  report.counters.accesses = records.size();
  report.counters.files = files.size();
  auto gathered = cli::crossfile::gather_accesses(std::move(records));
  report.receivers = std::move(gathered.receivers);
  report.top_level =
      cli::crossfile::fold_disagreements(cli::crossfile::shared_disagreements(std::move(gathered.paths), report.counters));
  cli::crossfile::order_disagreements(report.top_level);
  run.report_bytes = cli::crossfile::folder_report_text(report).size();
  run.report_s = seconds_since(start);
  return run;
}

// Argument: worker threads.
void BM_CrossfileTypesInProcess(benchmark::State& state) {
  const fs::path folder = crossfile_addon().folder.root;
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(0)));
  CrossfileRun last;
  for (auto _ : state) {
    last = run_crossfile(folder, false);
    // The command's own steps; the bare-analysis pass is only for the share below.
    state.SetIterationTime(last.workspace_s + last.accesses_s + last.report_s);
  }
  const double total = last.workspace_s + last.accesses_s + last.report_s;
  state.counters["total_ms"] = total * 1e3;
  state.counters["workspace_ms"] = last.workspace_s * 1e3;
  state.counters["accesses_ms"] = last.accesses_s * 1e3;
  // What the path-access reports add over the bare analyses of the same files.
  state.counters["report_share_of_accesses_pct"] =
      last.accesses_s > 0 ? 100.0 * std::max(0.0, last.accesses_s - last.analysis_s) / last.accesses_s : 0;
  state.counters["gather_and_report_ms"] = last.report_s * 1e3;
  state.counters["records"] = static_cast<double>(last.records);
  state.counters["report_bytes"] = static_cast<double>(last.report_bytes);
  state.counters["files"] = static_cast<double>(crossfile_addon().folder.lua_files.size());
}
BENCHMARK(BM_CrossfileTypesInProcess)
    ->ArgName("threads")
    ->Arg(8)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// 100,000 texts from the run above, repeated in order when the run gathered fewer.
void BM_NormalizeTypeText(benchmark::State& state) {
  static const std::vector<std::string> texts = [] {
    auto gathered = run_crossfile(crossfile_addon().folder.root, true).type_texts;
    std::vector<std::string> out;
    out.reserve(100000);
    for (std::size_t i = 0; !gathered.empty() && out.size() < 100000; ++i) out.push_back(gathered[i % gathered.size()]);
    return out;
  }();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& text : texts) {
      std::string normal = cli::crossfile::normalize_type_text(text);
      bytes += normal.size();
      benchmark::DoNotOptimize(normal.data());
    }
  }
  state.counters["texts"] = static_cast<double>(texts.size());
  state.counters["output_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NormalizeTypeText)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_benchmarks_on_eight_threads(argc, argv); }
