// Throughput of the check command's per-file work on a generated add-on folder, at one thread
// and on the whole worker pool, next to parse-only throughput over the same files; and the
// peak resident set of a check of the folder and of a folder twice its size.
//
// ORVANE_BENCH_CHECK_FILES sets the module count (default 2000; about 200 for a quick run),
// ORVANE_LS_THREADS the pool size of the all-cores run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <tbb/global_control.h>

#include "cli/check_file.hpp"
#include "cli/workspace_setup.hpp"
#include "core/line_index.hpp"
#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "engine/analysis/result_stats.hpp"
#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/config/config_set.hpp"
#include "engine/config/path_key.hpp"
#include "engine/diagnostics/function_references.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "platform/memory_hooks.hpp"
#include "support/addon_folder.hpp"
#include "support/peak_rss.hpp"
#include "support/process_allocator.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "workspace/worker_pool.hpp"

#ifdef ORVANE_USE_MIMALLOC
#include <mimalloc.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace orvane;
using Clock = std::chrono::steady_clock;

constexpr const char* kModulesVariable = "ORVANE_BENCH_CHECK_FILES";
constexpr const char* kChildFlag = "--check-child=";

using Outcome = cli::CheckOutcome;

// The command's state, built before the per-file work and only read by it.
struct Command {
  fs::path folder;
  engine::config::ConfigSet config;
  cli::CliWorkspace workspace;
  bool show_hints = false;
  std::vector<fs::path> files;
  std::uint64_t bytes = 0;
};

const Command* g_command = nullptr;

std::unique_ptr<Command> prepare(const fs::path& folder) {
  auto command = std::make_unique<Command>();
  command->folder = folder;
  command->workspace = cli::build_workspace({folder}, command->config, true, false, true);
  cli::discover_lua_files(folder, command->files, command->config, true);
  std::stable_sort(command->files.begin(), command->files.end());
  std::error_code ec;
  for (const auto& file : command->files) command->bytes += fs::file_size(file, ec);
  return command;
}

// The command's per-file work, exactly as `check` runs it.
Outcome check_one(const fs::path& path) {
  const Command& command = *g_command;
  return cli::check_file(path, command.folder, command.workspace.store, {}, command.config, command.show_hints);
}

// Every file on the pool; the outcomes in file order. `threads_used`, when given, receives
// the number of distinct threads that checked a file.
std::vector<Outcome> check_all(const Command& command, std::size_t* threads_used = nullptr) {
  g_command = &command;
  std::mutex mutex;
  std::set<std::thread::id> seen;
  auto outcomes = workspace::map_files(command.files, [&](const fs::path& path) -> std::optional<Outcome> {
    if (threads_used) {
      std::lock_guard lock(mutex);
      seen.insert(std::this_thread::get_id());
    }
    return check_one(path);
  });
  if (threads_used) *threads_used = seen.size();
  return outcomes;
}

// The heap block behind `data` (`requested` bytes asked for): its real size where the
// allocator tells it, which includes the rounding up to its size class.
std::uint64_t block_bytes(const void* data, std::size_t requested) {
#ifdef ORVANE_USE_MIMALLOC
  return data ? mi_usable_size(data) : 0;
#else
  return requested;
#endif
}

// Bytes the outcomes' lines hold: the vectors' blocks and the strings' own blocks (short
// strings sit inside the vector's block).
std::uint64_t held_line_bytes(const std::vector<Outcome>& outcomes) {
  std::uint64_t bytes = 0;
  for (const auto& outcome : outcomes) {
    if (outcome.lines.capacity() == 0) continue;
    bytes += block_bytes(outcome.lines.data(), outcome.lines.capacity() * sizeof(std::string));
    for (const auto& line : outcome.lines) {
      if (line.capacity() > 15) bytes += block_bytes(line.data(), line.capacity() + 1);
    }
  }
  return bytes;
}

// Bytes the rest of the outcomes holds, estimated: the records (in the pool's slots and in
// the result list, both alive when the last file finishes) and the function references (each
// name list's text block and offset block).
std::uint64_t held_record_bytes(const std::vector<Outcome>& outcomes) {
  std::uint64_t bytes = outcomes.size() * (sizeof(Outcome) + sizeof(std::optional<Outcome>));
  for (const auto& outcome : outcomes) {
    if (!outcome.function_refs) continue;
    const auto& path = outcome.function_refs->path;
    const auto& references = outcome.function_refs->references;
    if (path.native().capacity() > 15) bytes += block_bytes(path.native().data(), path.native().capacity() + 1);
    for (const auto* names : {&references.global_names, &references.root_names, &references.function_names}) {
      const std::string& text = names->packed_text();
      if (text.capacity() > 15) bytes += block_bytes(text.data(), text.capacity() + 1);
      const auto& ends = names->packed_ends();
      if (ends.capacity() > 0) bytes += block_bytes(ends.data(), ends.capacity() * sizeof(ends[0]));
    }
  }
  return bytes;
}

// Process CPU seconds (all threads) and context switches so far.
struct Usage {
  double cpu = 0;
  double waits = 0;        // voluntary switches: a thread blocked
  double preemptions = 0;  // involuntary switches: the machine took the core away
};

Usage process_usage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Usage{static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
               static_cast<double>(usage.ru_nvcsw), static_cast<double>(usage.ru_nivcsw)};
}

// The generated folders, removed at exit.
class Folders {
 public:
  ~Folders() {
    std::error_code ec;
    if (!base_.empty()) fs::remove_all(base_, ec);
  }
  const fs::path& folder(std::size_t modules) {
    std::lock_guard lock(mutex_);
    if (base_.empty()) {
      base_ = fs::temp_directory_path() / ("orvane_bench_check_" + std::to_string(::getpid()));
      fs::create_directories(base_);
    }
    auto [it, added] = folders_.try_emplace(modules);
    if (added) {
      bench::AddonFolderShape shape;
      shape.modules = modules;
      it->second = bench::write_addon_folder(base_ / ("modules_" + std::to_string(modules)), shape).root;
    }
    return it->second;
  }

 private:
  std::mutex mutex_;
  fs::path base_;
  std::map<std::size_t, fs::path> folders_;
};

Folders& folders() {
  static Folders made;
  return made;
}

std::size_t module_count() { return bench::module_count_from_env(kModulesVariable, 2000); }

const Command& main_command() {
  static const std::unique_ptr<Command> command = prepare(folders().folder(module_count()));
  return *command;
}

// Figures that later benchmarks of the same run compare against.
struct Measured {
  double parse_mb_per_s = 0;
  // By eager purge off, on.
  double one_thread_files_per_s[2] = {0, 0};
  double one_thread_cpu_files_per_s[2] = {0, 0};
};
Measured g_measured;

// The parser on its own, with the allocator's usual purge delay.
void BM_ParseOnly(benchmark::State& state) {
  const Command& command = main_command();
  platform::set_eager_purge(false);
  std::vector<std::string> texts;
  texts.reserve(command.files.size());
  for (const auto& file : command.files) {
    syntax::SourceText source = syntax::read_source_file(file);
    if (source.ok()) texts.push_back(std::move(source).value());
  }
  std::uint64_t bytes = 0;
  for (const auto& text : texts) bytes += text.size();
  double wall = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (const auto& text : texts) {
      syntax::SyntaxTree tree = syntax::parser::parse(text);
      benchmark::DoNotOptimize(tree.children().data());
    }
    wall += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double files = static_cast<double>(texts.size() * state.iterations());
  const double mb = static_cast<double>(bytes * state.iterations()) / 1e6;
  g_measured.parse_mb_per_s = mb / wall;
  platform::set_eager_purge(true);
  state.counters["files"] = static_cast<double>(texts.size());
  state.counters["source_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["files_per_s"] = files / wall;
  state.counters["MB_per_s"] = mb / wall;
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();

// The check's per-file work over the folder. Arguments: worker threads (0: the whole pool);
// eager purge (1 as the command sets it: freed memory goes back to the system at once).
void BM_Check(benchmark::State& state) {
  const Command& command = main_command();
  const bool eager = state.range(1) != 0;
  platform::set_eager_purge(eager);
  const std::size_t pool = static_cast<std::size_t>(workspace::worker_pool().max_concurrency());
  const std::size_t threads = state.range(0) == 0 ? pool : std::min(pool, static_cast<std::size_t>(state.range(0)));
  std::optional<tbb::global_control> limit;
  if (threads < pool) limit.emplace(tbb::global_control::max_allowed_parallelism, threads);

  double wall = 0;
  Usage used;
  cli::CheckStats totals;
  std::uint64_t held = 0;
  std::size_t threads_used = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const Usage before = process_usage();
    std::vector<Outcome> outcomes = check_all(command, &threads_used);
    cli::CheckStats run;
    for (const auto& outcome : outcomes) run += outcome.stats;
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    const Usage after = process_usage();
    used.cpu += after.cpu - before.cpu;
    used.waits += after.waits - before.waits;
    used.preemptions += after.preemptions - before.preemptions;
    totals = run;
    held = held_line_bytes(outcomes);
    benchmark::DoNotOptimize(outcomes.data());
  }
  const double iterations = static_cast<double>(state.iterations());
  const double files = static_cast<double>(command.files.size()) * iterations;
  const double mb = static_cast<double>(command.bytes) * iterations / 1e6;
  const double files_per_s = files / wall;
  const double mb_per_s = mb / wall;
  const double cpu = used.cpu;
  state.counters["threads"] = static_cast<double>(threads);
  state.counters["threads_used"] = static_cast<double>(threads_used);
  // Cores busy on average, and why threads left them.
  state.counters["busy_cores"] = cpu / wall;
  state.counters["waits"] = used.waits;
  state.counters["preemptions"] = used.preemptions;
  state.counters["files"] = static_cast<double>(totals.files);
  state.counters["library_skipped"] = static_cast<double>(totals.library_skipped);
  state.counters["lines"] = static_cast<double>(totals.lines);
  state.counters["errors"] = static_cast<double>(totals.errors);
  state.counters["warnings"] = static_cast<double>(totals.warnings);
  state.counters["hints"] = static_cast<double>(totals.hints);
  state.counters["held_lines_MB"] = static_cast<double>(held) / 1e6;
  state.counters["files_per_s"] = files_per_s;
  state.counters["MB_per_s"] = mb_per_s;
  state.counters["files_per_s_per_core"] = files_per_s / static_cast<double>(threads);
  state.counters["MB_per_s_per_core"] = mb_per_s / static_cast<double>(threads);
  // Per CPU second: steadier than wall time on a busy machine.
  state.counters["files_per_cpu_s"] = files / cpu;
  state.counters["MB_per_cpu_s"] = mb / cpu;
  if (threads == 1) {
    g_measured.one_thread_files_per_s[eager] = files_per_s;
    g_measured.one_thread_cpu_files_per_s[eager] = files / cpu;
    // Target: at most 20.
    if (g_measured.parse_mb_per_s > 0) state.counters["parse_over_check"] = g_measured.parse_mb_per_s / mb_per_s;
  } else if (g_measured.one_thread_files_per_s[eager] > 0) {
    // Target: at least 0.7.
    state.counters["scaling"] = files_per_s / (static_cast<double>(threads) * g_measured.one_thread_files_per_s[eager]);
    state.counters["cpu_scaling"] = (files / cpu) / g_measured.one_thread_cpu_files_per_s[eager];
  }
  platform::set_eager_purge(true);
}
BENCHMARK(BM_Check)
    ->ArgNames({"threads", "eager_purge"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Where one thread's check time goes: the steps of `check_one` timed one by one over the
// folder (reading, library test and line output left out), as shares of their sum.
// Argument: eager purge, as for BM_Check.
void BM_CheckSteps(benchmark::State& state) {
  const Command& command = main_command();
  platform::set_eager_purge(state.range(0) != 0);
  std::vector<std::string> texts;
  std::vector<fs::path> paths;
  for (const auto& file : command.files) {
    syntax::SourceText source = syntax::read_source_file(file);
    if (!source.ok() || command.config.matches_library_patterns(file)) continue;
    texts.push_back(std::move(source).value());
    paths.push_back(file);
  }
  enum Step { kParse, kDirectives, kLineMap, kAnalysis, kCounts, kRules, kReferences, kSteps };
  static constexpr const char* kNames[kSteps] = {"parse", "directives", "line_map", "analysis",
                                                 "counts", "rules", "references"};
  double spent[kSteps] = {};
  for (auto _ : state) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      auto t = Clock::now();
      const auto lap = [&](Step step) {
        const auto now = Clock::now();
        spent[step] += std::chrono::duration<double>(now - t).count();
        t = now;
      };
      auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(texts[i]));
      lap(kParse);
      const auto directives = engine::annotations::parse_diagnostic_directives(*tree);
      lap(kDirectives);
      const core::LineIndex line_map(texts[i]);
      lap(kLineMap);
      const engine::analysis::FileAnalysis analysis = cli::analyze_file(tree, command.workspace.store, command.config, paths[i]);
      lap(kAnalysis);
      benchmark::DoNotOptimize(engine::analysis::count_functions_with_docs(analysis));
      lap(kCounts);
      const auto diagnostics = engine::diagnostics::run_diagnostics(analysis, *tree);
      lap(kRules);
      benchmark::DoNotOptimize(engine::diagnostics::collect_function_references(analysis, {}));
      lap(kReferences);
      benchmark::DoNotOptimize(directives.data());
      benchmark::DoNotOptimize(diagnostics.data());
    }
  }
  double total = 0;
  for (double s : spent) total += s;
  for (int step = 0; step < kSteps; ++step) {
    state.counters[std::string(kNames[step]) + "_share"] = spent[step] / total;
  }
  state.counters["ms_per_file"] = total * 1000 / static_cast<double>(texts.size() * state.iterations());
  platform::set_eager_purge(true);
}
BENCHMARK(BM_CheckSteps)
    ->ArgName("eager_purge")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// A child process checks `folder` on the pool (sized by ORVANE_LS_THREADS) and prints its
// peak resident set, the resident set before the work and the bytes its outcomes hold.
int run_child(const fs::path& folder) {
  const std::unique_ptr<Command> command = prepare(folder);
  bench::reset_peak_rss();
  const std::size_t before = bench::rss_kib();
  const std::vector<Outcome> outcomes = check_all(*command);
  const std::size_t peak = bench::peak_rss_kib();
  std::printf("%zu %zu %llu %llu\n", peak, before, static_cast<unsigned long long>(held_line_bytes(outcomes)),
              static_cast<unsigned long long>(held_record_bytes(outcomes)));
  return 0;
}

struct ChildFigures {
  double peak_mb = 0;
  double before_mb = 0;
  double lines_mb = 0;
  double records_mb = 0;
};

// `threads` 0: the child inherits the pool size.
std::optional<ChildFigures> check_in_child(const fs::path& folder, long threads) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  std::string command = "'" + self.string() + "' '" + kChildFlag + folder.string() + "'";
  if (threads > 0) command = std::string(workspace::kWorkerThreadsVariable) + "=" + std::to_string(threads) + " " + command;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::size_t peak = 0;
  std::size_t before = 0;
  unsigned long long lines = 0;
  unsigned long long records = 0;
  const int read = std::fscanf(pipe, "%zu %zu %llu %llu", &peak, &before, &lines, &records);
  const int status = ::pclose(pipe);
  if (read != 4 || status != 0 || peak == 0) return std::nullopt;
  return ChildFigures{static_cast<double>(peak) / 1024, static_cast<double>(before) / 1024,
                      static_cast<double>(lines) / 1e6, static_cast<double>(records) / 1e6};
}

// Growth of the peak from n to 2n modules, beyond `held` (the held data at n and 2n), as a
// fraction of the peak at n without it.
double doubling_adds(double peak, double peak_2x, double held, double held_2x) {
  const double base = peak - held;
  return (peak_2x - held_2x - base) / base;
}

// Peak resident set of a check of the folder and of one twice its size, each in a fresh
// process; argument: worker threads (0: the whole pool). `doubling_adds` counts the growth
// beyond the held output lines (target: at most 0.10); `doubling_adds_beyond_held` also
// leaves out the rest of what the outcomes hold until every file is done.
void BM_PeakRssDoubling(benchmark::State& state) {
  const std::size_t modules = module_count();
  const fs::path& single = folders().folder(modules);
  const fs::path& doubled = folders().folder(2 * modules);
  std::optional<ChildFigures> one;
  std::optional<ChildFigures> two;
  for (auto _ : state) {
    one = check_in_child(single, static_cast<long>(state.range(0)));
    two = check_in_child(doubled, static_cast<long>(state.range(0)));
  }
  if (!one || !two) {
    state.SkipWithError("the child check failed or could not read its resident set");
    return;
  }
  state.counters["peak_MB"] = one->peak_mb;
  state.counters["peak_MB_2x"] = two->peak_mb;
  state.counters["before_MB"] = one->before_mb;
  state.counters["held_lines_MB"] = one->lines_mb;
  state.counters["held_lines_MB_2x"] = two->lines_mb;
  state.counters["held_records_MB"] = one->records_mb;
  state.counters["held_records_MB_2x"] = two->records_mb;
  state.counters["doubling_adds"] = doubling_adds(one->peak_mb, two->peak_mb, one->lines_mb, two->lines_mb);
  state.counters["doubling_adds_beyond_held"] =
      doubling_adds(one->peak_mb, two->peak_mb, one->lines_mb + one->records_mb, two->lines_mb + two->records_mb);
}
BENCHMARK(BM_PeakRssDoubling)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::use_process_allocator();
  // As every analysing command does: files read the facts other workspace files write.
  engine::analysis::deferred::install_cross_file_resolution();
  if (argc == 2 && std::string_view(argv[1]).starts_with(kChildFlag)) {
    return run_child(std::string_view(argv[1]).substr(std::string_view(kChildFlag).size()));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
