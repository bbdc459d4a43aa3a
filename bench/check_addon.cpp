// `check` of a generated 200-file add-on with cross-file use against the game API's packed
// stubs: the command's work in process at eight threads and at one (files per second, the
// deferred harvests, where the time goes), and one run of the real executable for its wall
// time and peak resident set; one run of `profile` on the same add-on beside its TOTAL line.
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default 200).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "cli/check_file.hpp"
#include "cli/check_unused_functions.hpp"
#include "cli/workspace_setup.hpp"
#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/config/config_set.hpp"
#include "engine/diagnostics/function_references.hpp"
#include "engine/diagnostics/workspace_reference_index.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/process_allocator.hpp"
#include "workspace/worker_pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bench::CrossFileAddon& addon() {
  static bench::CrossFileAddon made("check_addon");
  return made;
}

// One in-process run of the command's steps, each timed.
struct CheckRun {
  double workspace_s = 0;  // stubs loaded, scan, workspace layer, discovery
  double files_s = 0;      // check_file over the pool
  double unused_s = 0;     // references merged, unused functions reported
  std::size_t files = 0;
  std::uint64_t deferred_harvests = 0;
  cli::CheckStats totals;
  double total() const { return workspace_s + files_s + unused_s; }
};

CheckRun run_check(const fs::path& folder) {
  CheckRun run;
  auto start = Clock::now();
  engine::config::ConfigSet config;
  const cli::CliWorkspace workspace = cli::build_workspace({folder}, config, true, false, true, bench::packed_stubs_dir());
  std::vector<fs::path> files;
  cli::discover_lua_files(folder, files, config, true);
  std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.compare(b) < 0; });
  run.workspace_s = since(start);

  start = Clock::now();
  const auto definitions = engine::diagnostics::collect_function_definitions(workspace.scan.globals);
  std::vector<cli::CheckOutcome> outcomes(files.size());
  std::vector<std::size_t> order(files.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  workspace::map_files(order, [&](std::size_t i) -> std::optional<bool> {
    outcomes[i] = cli::check_file(files[i], folder, workspace.store, definitions, config, false);
    return true;
  });
  run.files_s = since(start);

  start = Clock::now();
  engine::diagnostics::WorkspaceReferenceIndex references;
  for (cli::CheckOutcome& outcome : outcomes) {
    run.totals += outcome.stats;
    if (outcome.function_refs) {
      engine::diagnostics::update_file_references(references, outcome.function_refs->path.generic_string(),
                                                  std::move(outcome.function_refs->references));
    }
  }
  const cli::LibraryOrIgnored library_or_ignored(config);
  const auto unused =
      cli::unused_function_lines(workspace, references, config, library_or_ignored, folder, false, run.totals);
  benchmark::DoNotOptimize(unused.data());
  run.unused_s = since(start);

  run.files = files.size();
  if (const auto deferred = workspace.store->deferred_state.get()) run.deferred_harvests = deferred->file_analysis_count();
  return run;
}

// The command's work in process; argument: worker threads (at most the pool's size).
void BM_CheckInProcess(benchmark::State& state) {
  const fs::path& folder = addon().root;
  const auto pool = static_cast<std::size_t>(workspace::worker_pool().max_concurrency());
  const std::size_t threads = std::min(pool, static_cast<std::size_t>(state.range(0)));
  std::optional<tbb::global_control> limit;
  if (threads < pool) limit.emplace(tbb::global_control::max_allowed_parallelism, threads);
  // The stub load alone, outside the runs: the share of `workspace_ms` the blob takes.
  std::string error;
  const auto load_start = Clock::now();
  if (!bench::load_packed_stubs(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const double load_s = since(load_start);
  CheckRun sum;
  CheckRun last;
  for (auto _ : state) {
    const CheckRun run = run_check(folder);
    sum.workspace_s += run.workspace_s;
    sum.files_s += run.files_s;
    sum.unused_s += run.unused_s;
    last = run;
  }
  const double n = static_cast<double>(state.iterations());
  const double files = static_cast<double>(last.files);
  state.counters["threads"] = static_cast<double>(threads);
  state.counters["files"] = files;
  state.counters["wall_s"] = sum.total() / n;  // target at 8 threads: at most 2
  state.counters["files_per_s"] = files * n / sum.total();
  state.counters["stub_load_ms"] = load_s * 1000;
  state.counters["workspace_ms"] = sum.workspace_s * 1000 / n;
  state.counters["check_files_ms"] = sum.files_s * 1000 / n;
  state.counters["unused_ms"] = sum.unused_s * 1000 / n;
  state.counters["deferred_harvests"] = static_cast<double>(last.deferred_harvests);
  state.counters["errors"] = static_cast<double>(last.totals.errors);
  state.counters["warnings"] = static_cast<double>(last.totals.warnings);
  state.counters["hints"] = static_cast<double>(last.totals.hints);
}
BENCHMARK(BM_CheckInProcess)->ArgName("threads")->Arg(8)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The last line of `path` that starts with `prefix`, without it.
std::optional<std::string> line_after(const fs::path& path, std::string_view prefix) {
  std::ifstream in(path);
  std::optional<std::string> found;
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(prefix);
    if (at != std::string::npos) found = line.substr(at + prefix.size());
  }
  return found;
}

// One run of the built `orvane_ls` with `args`, standard output to /dev/null and standard error
// to `errors`; `env_overrides` (NAME=value) replace those names of the environment.
struct ChildRun {
  double wall_s = 0;
  rusage usage{};
  int status = 0;
};

ChildRun run_executable(const std::vector<std::string>& args, const std::vector<std::string>& env_overrides,
                        const fs::path& errors) {
  // Made before the fork: the pool's threads may hold the allocator's locks in the child.
  std::vector<std::string> env_texts = env_overrides;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const bool replaced = std::any_of(env_overrides.begin(), env_overrides.end(), [&](const std::string& o) {
      return entry.starts_with(std::string_view(o).substr(0, o.find('=') + 1));
    });
    if (!replaced) env_texts.emplace_back(entry);
  }
  std::vector<char*> env;
  for (auto& text : env_texts) env.push_back(text.data());
  env.push_back(nullptr);
  const std::string binary = ORVANE_LS_BINARY;
  std::vector<std::string> arg_texts = {"orvane_ls"};
  arg_texts.insert(arg_texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& text : arg_texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  ChildRun run;
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(null, 1);
    ::dup2(err, 2);
    ::execve(binary.c_str(), argv.data(), env.data());
    ::_exit(127);
  }
  ::wait4(child, &run.status, 0, &run.usage);
  run.wall_s = since(start);
  return run;
}

// `orvane_ls check <folder>` of the build, which finds the packed stubs beside itself, on eight
// threads: wall time and peak resident set from the child's resource use.
void BM_CheckExecutable(benchmark::State& state) {
  if (const auto missing = bench::packed_stubs_missing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  const fs::path folder = addon().root;
  const fs::path errors = folder.parent_path() / (folder.filename().string() + "_stderr.txt");
  ChildRun run;
  for (auto _ : state) {
    run = run_executable({"check", folder.string()},
                         {"ORVANE_LS_THREADS=8", "ORVANE_LS_LOG=info,orvane_ls::cli::check=debug"}, errors);
  }
  const int status = run.status;
  const rusage& usage = run.usage;
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    state.SkipWithError("the executable did not run to its end");
    return;
  }
  state.counters["wall_s"] = run.wall_s;  // target: at most 2
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;  // target: at most 300
  state.counters["cpu_s"] = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  state.counters["status"] = WEXITSTATUS(status);
  state.counters["files"] = static_cast<double>(addon().folder.lua_files.size());
  if (const auto harvests = line_after(errors, "deferred harvests: ")) {
    state.counters["deferred_harvests"] = std::atof(harvests->c_str());
  }
  std::ifstream in(errors);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const auto last = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
  state.SetLabel(text.substr(last == std::string::npos ? 0 : last + 1, 160));
  std::error_code ec;
  fs::remove(errors, ec);
}
BENCHMARK(BM_CheckExecutable)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// `orvane_ls profile <folder>` of the build: the wall time of the whole process beside the
// report's own TOTAL line (stubs to the last file, before the slowest files and the simulation),
// and the simulated edit cycle of the slowest file.
void BM_ProfileExecutable(benchmark::State& state) {
  if (const auto missing = bench::packed_stubs_missing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  const fs::path folder = addon().root;
  const fs::path errors = folder.parent_path() / (folder.filename().string() + "_profile_stderr.txt");
  ChildRun run;
  for (auto _ : state) run = run_executable({"profile", folder.string()}, {"ORVANE_LS_LOG=info"}, errors);
  if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
    state.SkipWithError("the executable did not run to its end");
    return;
  }
  state.counters["wall_s"] = run.wall_s;
  state.counters["peak_rss_MB"] = static_cast<double>(run.usage.ru_maxrss) / 1024.0;
  state.counters["files"] = static_cast<double>(addon().folder.lua_files.size());
  std::string label;
  for (const char* prefix : {"TOTAL:", "analyze all files:", "full edit cycle (no rebuild):"}) {
    if (const auto rest = line_after(errors, prefix)) {
      std::string figure = *rest;
      figure.erase(0, figure.find_first_not_of(' '));
      label += std::string(label.empty() ? "" : "; ") + prefix + " " + figure;
    }
  }
  state.SetLabel(label);
  std::error_code ec;
  fs::remove(errors, ec);
}
BENCHMARK(BM_ProfileExecutable)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::use_process_allocator();
  // As every analysing command does: files read the facts other workspace files write.
  engine::analysis::deferred::install_cross_file_resolution();
  return bench::run_benchmarks_on_eight_threads(argc, argv);
}
