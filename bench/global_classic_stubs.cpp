// The game-data stub texts (a generated 40,000-row GlobalStrings table and 500 colours,
// the declared names harvested from the annotation set) and ClassicGlobals.lua over
// small generated branch checkouts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "stub_gen/classic/classic_stubs.hpp"
#include "stub_gen/globals_csv/global_stubs.hpp"

namespace {

using namespace orvane;
namespace fs = std::filesystem;

// The environment variable wins over the path compiled in under the same name. A variable that is
// set but empty counts as unset.
fs::path bench_annotations_dir() {
  const char* dir = std::getenv("ORVANE_ANNOTATIONS_DIR");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(ORVANE_ANNOTATIONS_DIR);
}

// The index at the end makes the name unique; the random words only vary its start and length.
// Prefix "G_" and index 7 can give G_ITEM_MAP_7.
std::string generated_name(std::mt19937& random, std::string_view prefix, std::size_t i) {
  static constexpr const char* WORDS[] = {"ITEM", "SPELL", "QUEST", "GUILD", "MAP", "UNIT", "LOOT", "TRADE"};
  return std::string(prefix) + WORDS[random() % 8] + "_" + WORDS[random() % 8] + "_" + std::to_string(i);
}

stub_gen::GlobalCsvData generated_game_data() {
  // A fixed seed, so the tables have the same content in each run and timings can be compared.
  std::mt19937 random(20270101);
  stub_gen::GlobalCsvData csv;
  csv.build = "11.0.2.56421";
  csv.global_strings_csv = "ID,BaseTag,TagText_lang,Flags\n";
  for (std::size_t i = 0; i < 40000; ++i) {
    csv.global_strings_csv += std::to_string(i) + "," + generated_name(random, "", i) +
                              ",\"Some \"\"quoted\"\" text, with a comma\\n and a \\\\ backslash " +
                              std::to_string(random()) + "\",0\n";
  }
  csv.global_color_csv = "ID,LuaConstantName,Color\n";
  for (std::size_t i = 0; i < 500; ++i) {
    // The cast turns the generator's unsigned 32-bit number into a signed one, so about half the
    // rows hold a negative colour: 4294967295 is written as -1.
    csv.global_color_csv += std::to_string(i) + "," + generated_name(random, "COLOR_", i) + "," +
                            std::to_string(static_cast<std::int32_t>(random())) + "\n";
  }
  return csv;
}

void BM_GenerateGlobalStubs(benchmark::State& state) {
  const stub_gen::GlobalCsvData csv = generated_game_data();
  // A generator apart from the one for the tables, so a change to the rows there leaves the
  // candidate names as they are.
  std::mt19937 random(7);
  stub_gen::NameSet candidates;
  stub_gen::NumericConstants numbers;
  for (std::size_t i = 0; i < 20000; ++i) {
    std::string name = generated_name(random, "G_", i);
    // Every tenth candidate, 2,000 of the 20,000, also has a numeric value. This must come before
    // the insertion below, which moves the name away.
    if (i % 10 == 0) numbers.emplace(name, static_cast<std::int64_t>(i));
    candidates.insert(std::move(name));
  }
  const fs::path annotations = bench_annotations_dir() / "Annotations";
  for (auto _ : state) {
    platform::Result<stub_gen::GlobalStubTexts> texts =
        stub_gen::generate_global_stubs(candidates, numbers, annotations, {}, csv);
    if (!texts.ok()) {
      // SkipWithError only marks the run as failed; the return is what leaves the benchmark.
      state.SkipWithError("the tables were refused");
      return;
    }
    benchmark::DoNotOptimize(texts);
  }
  // The rate counts the two CSV texts alone. The candidates and the annotation files add to the
  // time but not to the bytes.
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * (csv.global_strings_csv.size() + csv.global_color_csv.size())));
}
BENCHMARK(BM_GenerateGlobalStubs)->Unit(benchmark::kMillisecond)->UseRealTime();

void write_bench_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Three classic checkouts and a retail one: documentation, FrameXML Lua with LE_ uses and
// frame fields, 40 files each.
struct ClassicBenchTree {
  // Initialised before the constructor body runs, which builds the checkouts below it.
  fs::path root = fs::temp_directory_path() / ("orvane-bench-classic-" + std::to_string(::getpid()));
  std::vector<fs::path> classic_roots;
  std::vector<fs::path> all_roots;
  ClassicBenchTree() {
    for (const char* branch : {"classic", "classic_era", "forever", "live"}) {
      const fs::path checkout = root / branch;
      std::string docs = "Tables =\n{\n";
      for (int i = 0; i < 200; ++i) {
        docs += "\t{ Name = \"CLASSIC_CONST_" + std::to_string(i) + "\", Type = \"number\", Value = " +
                std::to_string(i) + " },\n";
      }
      write_bench_file(checkout / "Interface/AddOns/Blizzard_APIDocumentationGenerated/Constants.lua", docs + "}\n");
      for (int f = 0; f < 40; ++f) {
        std::string lua;
        for (int i = 0; i < 200; ++i) {
          // The file number takes part in the constant, so file 3 with i = 5 gives FRAME_CONST_605
          // and no two files of a branch share one. The LE_ names and the frames repeat in all 40
          // files, while the field and method names change with the file, so a frame collects its
          // 40 fields and 40 methods across files.
          lua += "FRAME_CONST_" + std::to_string(f * 200 + i) + " = " + std::to_string(i) + "\n";
          lua += "local v = LE_BENCH_VALUE_" + std::to_string(i) + "\n";
          lua += "BenchFrame" + std::to_string(i) + ".field" + std::to_string(f) + " = {}\n";
          lua += "function BenchFrame" + std::to_string(i) + ":Method" + std::to_string(f) + "() end\n";
        }
        write_bench_file(checkout / "Interface/FrameXML" / ("File" + std::to_string(f) + ".lua"), lua);
      }
      // The conversion to a string makes this compare the text and not two pointers.
      if (std::string(branch) != "live") classic_roots.push_back(checkout);
    }
    // The retail root goes last, which puts the roots in the same order as the flavour list in the
    // benchmark below: classic, classic_era, forever, retail. Change both together.
    all_roots = classic_roots;
    all_roots.push_back(root / "live");
  }
  ~ClassicBenchTree() {
    std::error_code error;
    fs::remove_all(root, error);
  }
};

void BM_GenerateClassicStubs(benchmark::State& state) {
  const ClassicBenchTree tree;
  stub_gen::BranchResources resources;
  // The 500 functions fall into 20 namespaces of 25: i = 23 gives C_Bench3.Get23.
  for (int i = 0; i < 500; ++i) resources.apis_to_generate.push_back("C_Bench" + std::to_string(i % 20) + ".Get" + std::to_string(i));
  for (int i = 0; i < 200; ++i) resources.framexml_to_generate.push_back("BenchFrame_Update" + std::to_string(i));
  for (int i = 0; i < 100; ++i) resources.widget_methods_to_generate.emplace_back("Button", "Method" + std::to_string(i));
  stub_gen::LeConstants le_values;
  // The Lua files use the values 0 to 199, so the last 100 of these 300 have no use in the trees.
  for (int i = 0; i < 300; ++i) le_values.emplace("LE_BENCH_VALUE_" + std::to_string(i), i);
  // Holds an empty set of enumerations, which is not the same as an optional without a value.
  const std::optional<stub_gen::DocEnumerations> retail_docs = stub_gen::DocEnumerations{};
  const std::vector<core::FlavorSet> flavors = {core::FlavorSet::classic(), core::FlavorSet::classic_era(),
                                                core::FlavorSet::forever(), core::FlavorSet::retail()};
  std::size_t bytes = 0;
  for (auto _ : state) {
    stub_gen::ClassicStubs stubs = stub_gen::generate_classic_stubs(resources, {}, tree.classic_roots, retail_docs, {},
                                                                    le_values, tree.all_roots, flavors);
    bytes = stubs.text.size();
    benchmark::DoNotOptimize(stubs);
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GenerateClassicStubs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
