// The documentation generator on the shared annotation set's `Annotations/Core/` folder as the
// project (about a thousand classes) over the build's packed stubs: collecting the documented
// classes, writing their pages into a temporary folder, and one run of the real `doc` command
// for its wall time and peak resident set, beside the workspace build's share of the time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/workspace_setup.hpp"
#include "doc/doc_model.hpp"
#include "doc/markdown_pages.hpp"
#include "engine/config/config_set.hpp"
#include "support/packed_stubs_addon.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
using DocClock = std::chrono::steady_clock;

const fs::path kCoreFolder = fs::path(ORVANE_ANNOTATIONS_DIR) / "Annotations" / "Core";

struct DocWorkspace {
  fs::path root;
  cli::CliWorkspace workspace;
  double build_s = 0;
};

DocWorkspace& doc_workspace() {
  static DocWorkspace made = [] {
    DocWorkspace w;
    w.root = fs::canonical(kCoreFolder);
    engine::config::ConfigSet config;
    const auto start = DocClock::now();
    w.workspace = cli::build_workspace({w.root}, config, true, false, false, bench::packed_stubs_dir());
    w.build_s = std::chrono::duration<double>(DocClock::now() - start).count();
    return w;
  }();
  return made;
}

std::optional<std::string> doc_inputs_missing() {
  if (!fs::is_directory(kCoreFolder)) return "the shared annotation set is missing: " + kCoreFolder.string();
  return bench::packed_stubs_missing();
}

void BM_CollectDocClasses(benchmark::State& state) {
  if (const auto missing = doc_inputs_missing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  DocWorkspace& w = doc_workspace();
  std::size_t classes = 0;
  for (auto _ : state) {
    const auto collected = doc::collect_doc_classes(*w.workspace.store, w.root, std::nullopt);
    classes = collected.size();
    benchmark::DoNotOptimize(collected.data());
  }
  state.counters["classes"] = static_cast<double>(classes);  // goal: at most 200 ms
  state.counters["workspace_build_s"] = w.build_s;
}
BENCHMARK(BM_CollectDocClasses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteMarkdownDocs(benchmark::State& state) {
  if (const auto missing = doc_inputs_missing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  DocWorkspace& w = doc_workspace();
  const auto classes = doc::collect_doc_classes(*w.workspace.store, w.root, std::nullopt);
  const fs::path out = fs::temp_directory_path() / ("orvane_bench_doc_pages_" + std::to_string(::getpid()));
  fs::create_directories(out);
  for (auto _ : state) {
    const auto written = doc::write_markdown_docs(classes, out);
    if (!written.ok()) {
      state.SkipWithError(written.failure().message.c_str());
      break;
    }
  }
  state.counters["pages"] = static_cast<double>(classes.size() + 1);  // goal: at most 500 ms
  std::error_code ec;
  fs::remove_all(out, ec);
}
BENCHMARK(BM_WriteMarkdownDocs)->Unit(benchmark::kMillisecond)->UseRealTime();

// `orvane_ls doc <Core> --out-dir <tmp>` of the build, which finds the packed stubs beside itself.
void BM_DocExecutable(benchmark::State& state) {
  if (const auto missing = doc_inputs_missing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  const fs::path out = fs::temp_directory_path() / ("orvane_bench_doc_run_" + std::to_string(::getpid()));
  const std::string binary = ORVANE_LS_BINARY;
  std::vector<std::string> arg_texts = {"orvane_ls", "doc", kCoreFolder.string(), "--out-dir", out.string()};
  std::vector<char*> args;
  for (auto& text : arg_texts) args.push_back(text.data());
  args.push_back(nullptr);
  rusage usage{};
  int status = 0;
  double wall = 0;
  for (auto _ : state) {
    const auto start = DocClock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execv(binary.c_str(), args.data());
      ::_exit(127);
    }
    ::wait4(child, &status, 0, &usage);
    wall = std::chrono::duration<double>(DocClock::now() - start).count();
  }
  std::error_code ec;
  fs::remove_all(out, ec);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    state.SkipWithError("the executable did not run to its end");
    return;
  }
  state.counters["wall_s"] = wall;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // The in-process workspace build of the same folder, for the share of the wall time.
  state.counters["workspace_build_s"] = doc_workspace().build_s;
}
BENCHMARK(BM_DocExecutable)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
