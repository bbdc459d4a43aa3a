// The regeneration against the stand-ins of its repositories (bare repositories made from
// the shared annotation set and the fixtures): updating an unchanged cached clone and a
// fresh shallow clone of the full annotations, the whole command at 4 worker threads (its
// rows' seconds from the timing lines as counters; a run that ends in the abort rule
// counts, since its rows all ran), and the declared-name and class-name harvests over
// Annotations/Core and over Core with FrameXML.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/child_process.hpp"
#include "platform/regex.hpp"
#include "stub_gen/orchestrate/regeneration_run.hpp"
#include "stub_gen/orchestrate/row_computations.hpp"
#include "stub_gen/sources/git.hpp"
#include "stub_gen/stub_checks.hpp"
#include "stub_source_stand_ins/stub_source_stand_ins.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;

// A folder below the temporary folder, removed when the benchmark ends.
struct BenchFolder {
  fs::path path;
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "orvane_bench_regen_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer; the pattern then holds the name of the created folder.
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    // The error_code overload reports a failed removal through `ec`, so the destructor doesn't
    // throw while a benchmark is ending.
    fs::remove_all(path, ec);
  }
};

// Changes this process's own environment, replacing values that are already set. It therefore has
// to run before the first git call of a benchmark, and the settings stay in place for the
// benchmarks that run after it.
void isolate_git() {
  for (const auto& [name, value] : stand_ins::isolated_git_environment()) ::setenv(name.c_str(), value.c_str(), 1);
}

void BM_UpdateUnchangedCachedClone(benchmark::State& state) {
  isolate_git();
  const stand_ins::GitFixtureRepo& repo = stand_ins::full_annotations_repo();
  const BenchFolder folder;
  const fs::path clone = folder.path / "vscode-wow-api";
  // This first call fills the clone folder outside the timing. Each iteration then meets an
  // existing clone of a repository that hasn't moved, which is the case to be measured.
  if (!stub_gen::update_or_clone_branch(repo.url(), "master", clone, false)) {
    state.SkipWithError("the first clone failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(stub_gen::update_or_clone_branch(repo.url(), "master", clone, false));
}
BENCHMARK(BM_UpdateUnchangedCachedClone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreshShallowClone(benchmark::State& state) {
  isolate_git();
  const stand_ins::GitFixtureRepo& repo = stand_ins::full_annotations_repo();
  const BenchFolder folder;
  for (auto _ : state) {
    // Passes true where the cached-clone benchmark passes false, and uses the same target folder
    // in each iteration.
    benchmark::DoNotOptimize(stub_gen::update_or_clone_branch(repo.url(), "master", folder.path / "fresh", true));
  }
}
BENCHMARK(BM_FreshShallowClone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The whole command from start to "Done!" or to the abort rule, fresh clones each time;
// each row's seconds as a counter.
void BM_RegenerateStubsCommand(benchmark::State& state) {
  const BenchFolder folder;
  // Lives below the bench folder and is declared after it, so it is destroyed first, before the
  // folder is removed.
  stand_ins::StubSourceStandIns sources(folder.path / "s", stand_ins::AnnotationsSize::Full);
  platform::ChildCommand command;
  command.program = ORVANE_LS_BINARY;
  command.args = {"regenerate-stubs"};
  // The captured error output is needed twice below: to recognise the abort rule and to read the
  // timing lines.
  command.output = platform::ChildOutput::Capture;
  for (const auto& [name, value] : sources.child_env()) {
    // A variable with a value is handed to the child. One without a value is removed from this
    // process instead, so that the child can't inherit it from here.
    if (value) command.env.emplace_back(name, *value);
    else ::unsetenv(name.c_str());
  }
  // A fixed thread count keeps the figures comparable between machines with different numbers of
  // cores.
  command.env.emplace_back("ORVANE_LS_THREADS", "4");
  command.env.emplace_back("ORVANE_LS_LOG", "info,orvane_stub_gen::stub_gen::orchestrate=debug");
  command.env.emplace_back("ORVANE_LS_REFRESH_CLONES", "");
  // The lazy first group ends before the padding: "[TIMING] class names   12.34s" gives the label
  // "class names" and the seconds "12.34". Exactly two decimals are expected, so a line that
  // prints another number of them wouldn't match.
  const platform::Regex timing(R"(\[TIMING\] (.+?) +(\d+\.\d\d)s)");
  std::string last_err;
  for (auto _ : state) {
    platform::Result<platform::ChildOutcome> run = platform::run_child(command);
    // Both signs are required, the status 101 and the message. The same status with another
    // message counts as a failure.
    const bool aborted = run.ok() && run.value().status == 101 &&
                         run.value().err.find("Error: Stub regeneration aborted") != std::string::npos;
    if (!run.ok() || (run.value().status != 0 && !aborted)) {
      state.SkipWithError(run.ok() ? ("regenerate-stubs failed: " + run.value().err).c_str() : "could not start");
      return;
    }
    // Replaced in each iteration, so the counters describe the last run only.
    last_err = run.value().err;
  }
  for (const platform::RegexMatch& line : timing.find_all(last_err)) {
    // The label becomes the counter's name; if a label occurs twice, the later line wins.
    state.counters[std::string(*line.group(1))] = std::stod(std::string(*line.group(2)));
  }
}
BENCHMARK(BM_RegenerateStubsCommand)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void harvest_over(benchmark::State& state, const fs::path& folder) {
  // Checked before the loop, so a missing folder is reported as a skipped benchmark and not as a
  // very fast harvest of nothing.
  if (!fs::is_directory(folder)) {
    state.SkipWithError(("no folder " + folder.string()).c_str());
    return;
  }
  const std::vector<std::string> exclusions = {"GlobalStrings.lua", "GlobalVariables.lua", "GlobalColors.lua",
                                               "Enum.lua",          "CVar.lua",            "Wiki.lua"};
  std::size_t names = 0;
  // Keeping the size uses the result of the harvest, and the counter shows how many names the
  // measured time stands for.
  for (auto _ : state) names = stub_gen::harvest_class_names(folder, exclusions, false).size();
  state.counters["names"] = static_cast<double>(names);
}

void BM_HarvestClassNamesCore(benchmark::State& state) {
  harvest_over(state, stand_ins::shared_annotations_dir() / "Annotations" / "Core");
}
BENCHMARK(BM_HarvestClassNamesCore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HarvestClassNamesCoreAndFrameXml(benchmark::State& state) {
  harvest_over(state, stand_ins::shared_annotations_dir() / "Annotations");
}
BENCHMARK(BM_HarvestClassNamesCoreAndFrameXml)->Unit(benchmark::kMillisecond)->UseRealTime();

void declared_classes_over(benchmark::State& state, const fs::path& folder) {
  if (!fs::is_directory(folder)) {
    state.SkipWithError(("no folder " + folder.string()).c_str());
    return;
  }
  // Compiled once before the loop, so the time covers the collecting and not the building of the
  // pattern.
  const platform::Regex pattern{stub_gen::CLASS_NAME_PATTERN};
  std::size_t names = 0;
  for (auto _ : state) names = stub_gen::collect_declared_classes(folder, {}, pattern).size();
  state.counters["names"] = static_cast<double>(names);
}

void BM_CollectDeclaredClassesCore(benchmark::State& state) {
  declared_classes_over(state, stand_ins::shared_annotations_dir() / "Annotations" / "Core");
}
BENCHMARK(BM_CollectDeclaredClassesCore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CollectDeclaredClassesCoreAndFrameXml(benchmark::State& state) {
  declared_classes_over(state, stand_ins::shared_annotations_dir() / "Annotations");
}
BENCHMARK(BM_CollectDeclaredClassesCoreAndFrameXml)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
