// The developer query commands: `test-query` of the built executable on the fixture add-on with
// the packed stubs and the workspace scan (wall time of the whole process), and `dump-types` in
// process on a generated add-on (Name tokens per second on one thread; goal: at least 50,000).
//
// ORVANE_BENCH_DUMP_MODULES sets the generated add-on's module count (default 100).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "cli/dump_types.hpp"
#include "support/addon_folder.hpp"
#include "support/packed_stubs_addon.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvane;

// A scratch folder below the system's temporary one, removed at exit.
struct QueryBenchScratch {
  fs::path root = fs::temp_directory_path() / ("orvane_bench_query_commands_" + std::to_string(::getpid()));
  QueryBenchScratch() { fs::create_directories(root); }
  ~QueryBenchScratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

QueryBenchScratch& query_bench_scratch() {
  static QueryBenchScratch made;
  return made;
}

// `orvane_ls test-query` of the build from `cwd`, standard output and error to /dev/null: its
// exit status, or -1 when it did not run.
int run_test_query_executable(const fs::path& cwd, const std::vector<std::string>& args) {
  std::vector<std::string> texts = {"orvane_ls", "test-query"};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t child = 0;
  const int spawned = posix_spawn(&child, ORVANE_LS_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_TestQueryExecutable(benchmark::State& state) {
  if (const auto missing = bench::packed_stubs_missing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  const fs::path addon = query_bench_scratch().root / "GuildLedger";
  if (!fs::exists(addon)) fs::copy(ORVANE_QUERY_ADDON_DIR, addon, fs::copy_options::recursive);
  int status = 0;
  for (auto _ : state) status = run_test_query_executable(addon, {"Report.lua:8:9", "--with-stubs", "--scan-dir", "."});
  if (status != 0) state.SkipWithError(("test-query ended with status " + std::to_string(status)).c_str());
}
BENCHMARK(BM_TestQueryExecutable)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Standard output to `file` for one scope, flushed on both sides.
class StdoutToFile {
 public:
  explicit StdoutToFile(const fs::path& file) {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::close(fd);
  }
  ~StdoutToFile() {
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
  }
  StdoutToFile(const StdoutToFile&) = delete;
  StdoutToFile& operator=(const StdoutToFile&) = delete;

 private:
  int saved_ = -1;
};

void BM_DumpTypesInProcess(benchmark::State& state) {
  const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  static const bench::AddonFolder folder = [] {
    bench::AddonFolderShape shape;
    shape.modules = bench::module_count_from_env("ORVANE_BENCH_DUMP_MODULES", 100);
    shape.cross_file = true;
    return bench::write_addon_folder(query_bench_scratch().root / "generated", shape);
  }();
  const fs::path out = query_bench_scratch().root / "dump_types.out";
  bool ok = true;
  for (auto _ : state) {
    const StdoutToFile redirect(out);
    ok = cli::run_dump_types(folder.root, false).ok() && ok;
  }
  if (!ok) {
    state.SkipWithError("dump-types failed");
    return;
  }
  // One line per Name token: the hover's own line feeds are written as spaces.
  std::ifstream in(out, std::ios::binary);
  const auto tokens = std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
  state.counters["name_tokens"] = static_cast<double>(tokens);
  state.counters["tokens_per_s"] =
      benchmark::Counter(static_cast<double>(tokens) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["files"] = static_cast<double>(folder.lua_files.size());
}
BENCHMARK(BM_DumpTypesInProcess)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
