// The case-insensitive alias marking over a copy of the shared annotation set's
// Annotations/Core: a first run that marks the eleven declarations (the copy is made
// afresh outside the timing), and a second run over its own output, which writes nothing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "stub_gen/case_insensitive/aliases.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;

struct AliasBenchFolder {
  fs::path path;
  AliasBenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "orvane_bench_aliases_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~AliasBenchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& shared_core() {
  static const fs::path core = fs::path(ORVANE_ANNOTATIONS_DIR) / "Annotations" / "Core";
  return core;
}

void fresh_core_copy(const fs::path& destination) {
  std::error_code ec;
  fs::remove_all(destination, ec);
  fs::copy(shared_core(), destination, fs::copy_options::recursive);
}

void BM_MarkAliasesOverFreshCoreCopy(benchmark::State& state) {
  const AliasBenchFolder folder;
  const fs::path core = folder.path / "Core";
  for (auto _ : state) {
    state.PauseTiming();
    fresh_core_copy(core);
    state.ResumeTiming();
    platform::Result<void> result = stub_gen::write_case_insensitive_aliases(core);
    if (!result.ok()) state.SkipWithError(result.failure().message.c_str());
  }
}
BENCHMARK(BM_MarkAliasesOverFreshCoreCopy)->Unit(benchmark::kMillisecond);

void BM_MarkAliasesOverMarkedCoreCopy(benchmark::State& state) {
  const AliasBenchFolder folder;
  const fs::path core = folder.path / "Core";
  fresh_core_copy(core);
  if (!stub_gen::write_case_insensitive_aliases(core).ok()) state.SkipWithError("the first run failed");
  for (auto _ : state) {
    platform::Result<void> result = stub_gen::write_case_insensitive_aliases(core);
    if (!result.ok()) state.SkipWithError(result.failure().message.c_str());
  }
}
BENCHMARK(BM_MarkAliasesOverMarkedCoreCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
