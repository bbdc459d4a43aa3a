// The two FrameXML inference drivers over a generated UI-source tree (fixed seed: 2,000
// Lua files of about 300 lines) on top of the stub store built from the shared
// annotation set, at 1 and 4 worker threads. Files per second and peak resident memory
// are reported as counters.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "stub_gen/framexml/inference_collections.hpp"
#include "stub_gen/lua_files.hpp"
#include "stub_gen/stub_pass.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;

// Also the numerator of the files-per-second counter, so the tree and the rate stay in step.
constexpr int INFERENCE_BENCH_FILES = 2000;

// Writes the tree to a temporary folder and records the names it defines while generating them, so
// the sets handed to the inference match the text on disk. The folder lives as long as the object.
struct InferenceBenchTree {
  fs::path root;
  stub_gen::NameSet global_functions;
  stub_gen::NameSet utility_tables;

  InferenceBenchTree() {
    std::string pattern = (fs::temp_directory_path() / "orvane_bench_framexml_XXXXXX").string();
    // `mkdtemp` replaces the trailing X characters in place, which is why it gets the string's own
    // buffer. On failure `root` stays empty, both name sets stay empty and the destructor removes
    // nothing.
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    // The standard fixes this generator's sequence, and the picks use a plain remainder, not a
    // library distribution, so every platform generates the same files.
    std::mt19937 random(20270101);
    const char* const receivers_fields[] = {"SetPoint", "SetSize", "Show", "Hide", "SetAlpha", "GetWidth",
                                            "GetHeight", "SetText", "items", "owner", "index", "data"};
    for (int f = 0; f < INFERENCE_BENCH_FILES; ++f) {
      // Fifty files share one add-on folder, which makes 40 folders; file 120 is
      // `Blizzard_Gen2/Gen120.lua`.
      const fs::path file = root / "Interface" / "AddOns" / ("Blizzard_Gen" + std::to_string(f / 50)) /
                            ("Gen" + std::to_string(f) + ".lua");
      fs::create_directories(file.parent_path());
      std::string text;
      const std::string util = "GenUtil" + std::to_string(f);
      utility_tables.insert(util);
      text += util + " = {}\n\n";
      // About 300 lines: functions of 6 to 10 lines each.
      for (int k = 0; text.size() < 9000 || k < 30; ++k) {
        const std::string name = "Gen" + std::to_string(f) + "_Func" + std::to_string(k);
        switch (random() % 4) {
          case 0:
            // Only plain global functions are recorded by name. Functions on the utility table are
            // covered by the table's name, inserted above.
            global_functions.insert(name);
            text += "function " + name + "(a, b)\n\tlocal sum = a + b\n\tif sum > 10 then\n\t\treturn sum\n\tend\n"
                    "\treturn \"small\"\nend\n\n";
            break;
          case 1:
            text += "function " + util + ".Make" + std::to_string(k) + "(a, b)\n\tlocal t = { a = a, b = b }\n"
                    "\tt.count = " + std::to_string(k) + "\n\treturn t\nend\n\n";
            break;
          case 2: {
            text += "function " + util + ":Update" + std::to_string(k) + "(frame)\n";
            // Four random member reads on the untyped `frame` parameter, with repeats possible,
            // mixing widget methods and plain data fields.
            for (int r = 0; r < 4; ++r)
              text += "\tprint(frame." + std::string(receivers_fields[random() % 12]) + ")\n";
            text += "\treturn self\nend\n\n";
            break;
          }
          default:
            global_functions.insert(name);
            text += "function " + name + "(list)\n\tlocal n = 0\n\tfor _, v in ipairs(list) do\n\t\tn = n + 1\n"
                    "\tend\n\treturn n\nend\n\n";
        }
      }
      // The temporary stream closes at the end of the statement, so the file is complete before
      // the next one starts.
      std::ofstream(file, std::ios::binary) << text;
    }
  }
  ~InferenceBenchTree() {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

const InferenceBenchTree& bench_tree() {
  static const InferenceBenchTree tree;
  return tree;
}

engine::analysis::model::StoreRef annotation_store() {
  // Built on first use and shared by both benchmarks, so scanning the annotations is never inside
  // a timed loop.
  static const engine::analysis::model::StoreRef store = [] {
    std::vector<fs::path> files;
    stub_gen::collect_lua_files(fs::path(ORVANE_ANNOTATIONS_DIR) / "Annotations", files);
    std::vector<std::string> failures;
    stub_gen::StubTimer timer;
    stub_gen::StubPass pass = stub_gen::scan_and_build_stub_pass(files, {}, {}, 1, failures, timer);
    return std::make_shared<const engine::analysis::model::PreResolvedGlobals>(std::move(pass.store));
  }();
  return store;
}

long peak_resident_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // On Linux this is in KiB and is a high-water mark for the whole process: it never falls, so a
  // later benchmark also reports peaks reached by earlier ones.
  return usage.ru_maxrss;
}

void report(benchmark::State& state, long store_kib) {
  state.counters["files_per_s"] =
      benchmark::Counter(static_cast<double>(INFERENCE_BENCH_FILES) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["peak_rss_mib"] = static_cast<double>(peak_resident_kib()) / 1024.0;
  state.counters["store_rss_mib"] = static_cast<double>(store_kib) / 1024.0;
}

void BM_InferGlobalFunctionSignatures(benchmark::State& state) {
  const InferenceBenchTree& tree = bench_tree();
  const auto store = annotation_store();
  // Taken after the tree and store exist and before any inference of this run, as the baseline to
  // compare the final peak with.
  const long store_kib = peak_resident_kib();
  // The limit holds while this object lives, so it covers the loop and ends with the function.
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    stub_gen::InferredSignatures found =
        stub_gen::collect_framexml_global_functions(tree.root, store, tree.global_functions, tree.utility_tables);
    benchmark::DoNotOptimize(found);
  }
  report(state, store_kib);
}
BENCHMARK(BM_InferGlobalFunctionSignatures)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DiscoverRuntimeFields(benchmark::State& state) {
  const InferenceBenchTree& tree = bench_tree();
  const auto store = annotation_store();
  const long store_kib = peak_resident_kib();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    stub_gen::ClassFieldSets found = stub_gen::collect_framexml_runtime_fields(tree.root, store);
    benchmark::DoNotOptimize(found);
  }
  report(state, store_kib);
}
// Wall time is used because the work may run on several threads, and the files-per-second rate is
// divided by that same time.
BENCHMARK(BM_DiscoverRuntimeFields)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
