// The API documentation converters on generated inputs of the game's size: the documentation
// parse of a 300-file ~10 MB folder (throughput, allocations per entry), the three per-file
// UI-code scans over a 2,000-file ~40 MB Interface tree at 1 and 4 threads, and the six
// stub writers on the parsed folder.
#include <benchmark/benchmark.h>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/regex.hpp"
#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/blizzard/api_stub_writers.hpp"
#include "stub_gen/blizzard/constants_enums.hpp"
#include "stub_gen/blizzard/events.hpp"
#include "stub_gen/blizzard/script_objects.hpp"
#include "stub_gen/classic/doc_constants.hpp"
#include "stub_gen/lua_files.hpp"
#include "stub_source_stand_ins/api_doc_bulk.hpp"

#include "support/allocation_counter.hpp"

namespace {

using namespace orvane;
namespace fs = std::filesystem;

// A checkout folder below the temporary folder, removed at exit.
struct GeneratedCheckout {
  fs::path root;
  std::size_t bytes = 0;
  // Clears what an earlier run may have left under the same name, since stale files would be
  // parsed along with the new ones. The error code overload reports failure without throwing.
  explicit GeneratedCheckout(const char* name) : root(fs::temp_directory_path() / name) {
    std::error_code error;
    fs::remove_all(root, error);
  }
  // The destructor deletes the folder, so a copy going out of scope would remove the files the
  // original still refers to.
  GeneratedCheckout(const GeneratedCheckout&) = delete;
  GeneratedCheckout& operator=(const GeneratedCheckout&) = delete;
  ~GeneratedCheckout() {
    // Taking an error code keeps a failed removal from throwing out of a destructor.
    std::error_code error;
    fs::remove_all(root, error);
  }
};

const GeneratedCheckout& documentation_checkout() {
  // The order of the two statics matters: this one empties the folder, then the initializer of the
  // next fills it and sets the byte count. Both run once per process, so repeated calls return the
  // same files.
  static GeneratedCheckout checkout("orvane_bench_api_docs");
  static const bool written = [] {
    stand_ins::ApiDocBulkShape shape;
    shape.files = 300;
    shape.functions_per_file = 80;
    shape.enumerations_per_file = 24;
    shape.structures_per_file = 6;
    shape.events_per_file = 6;
    shape.predicates_per_file = 2;
    shape.script_object_every = 10;
    // The names come from the generator's own class table, so the written script objects carry
    // names that table lists.
    for (const stub_gen::ScriptObjectClass& row : stub_gen::SCRIPT_OBJECT_CLASSES) {
      shape.script_object_names.emplace_back(row.api_name);
    }
    checkout.bytes = stand_ins::write_api_doc_bulk(
        checkout.root / "Interface" / "AddOns" / "Blizzard_APIDocumentationGenerated", shape, 2050);
    return true;
  }();
  (void)written;
  return checkout;
}

const GeneratedCheckout& interface_checkout() {
  // The folder name must differ from the documentation checkout's, because each constructor and
  // destructor wipes its whole root.
  static GeneratedCheckout checkout("orvane_bench_interface_lua");
  static const bool written = [] {
    stand_ins::InterfaceLuaBulkShape shape;
    shape.files = 2000;
    shape.event_names = 3000;
    shape.globals_per_file = 30;
    shape.filler_lines_per_file = 350;
    checkout.bytes = stand_ins::write_interface_lua_bulk(checkout.root / "Interface", shape, 2051);
    return true;
  }();
  (void)written;
  return checkout;
}

std::size_t parsed_entries(const stub_gen::ApiDocs& docs) {
  // Script objects count through their methods alone: two objects with 3 and 5 methods add 8, not
  // 10. Enumerations are not part of the sum, although the generated files contain them.
  std::size_t entries = docs.functions.size() + docs.events.size() + docs.structures.size() + docs.predicates.size();
  for (const stub_gen::ApiScriptObject& object : docs.script_objects) entries += object.methods.size();
  return entries;
}

void BM_ParseBlizzardApiDocs(benchmark::State& state) {
  // Fetched before the allocation counter is read, so writing the files on first use is not
  // charged to the parse.
  const GeneratedCheckout& checkout = documentation_checkout();
  // One counted run for the allocations, then timed runs without counting.
  std::size_t before = bench::allocations();
  std::size_t entries = parsed_entries(stub_gen::parse_blizzard_api_docs(checkout.root));
  const double allocations = static_cast<double>(bench::allocations() - before);
  bench::set_counting(false);
  for (auto _ : state) {
    stub_gen::ApiDocs docs = stub_gen::parse_blizzard_api_docs(checkout.root);
    benchmark::DoNotOptimize(docs);
  }
  // The library may call this function again with more iterations, and that call's counted run
  // needs counting switched back on.
  bench::set_counting(true);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * checkout.bytes));
  state.counters["MB"] = static_cast<double>(checkout.bytes) / 1e6;
  state.counters["entries"] = static_cast<double>(entries);
  // The allocations come from the single counted run, so they are divided by the entries of one
  // parse and not by the iterations. The check avoids dividing by zero when nothing was parsed.
  state.counters["allocs_per_entry"] = entries == 0 ? 0.0 : allocations / static_cast<double>(entries);
}
BENCHMARK(BM_ParseBlizzardApiDocs)->Unit(benchmark::kMillisecond)->UseRealTime();

// state.range(0) is the worker count.
std::optional<tbb::global_control> limit_workers(const benchmark::State& state) {
  // The limit lasts as long as the returned object, so callers must keep it in a local until their
  // loop ends. Its end matters too: TBB applies the smallest active limit, so a leftover 1 would
  // also hold back the 4-thread run. Constructing in place avoids moving the control. The
  // benchmark must be registered with an Arg, or there is no range(0) to read.
  return std::optional<tbb::global_control>(std::in_place, tbb::global_control::max_allowed_parallelism,
                                            static_cast<std::size_t>(state.range(0)));
}

// Shared ending of the three scans, called after the loop. It assumes that each iteration went
// over the whole interface checkout, and found is the result of one iteration, not a total.
void finish_scan(benchmark::State& state, std::size_t found) {
  const GeneratedCheckout& checkout = interface_checkout();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * checkout.bytes));
  state.counters["MB"] = static_cast<double>(checkout.bytes) / 1e6;
  state.counters["found"] = static_cast<double>(found);
}

void BM_HarvestRegisterEventNames(benchmark::State& state) {
  const GeneratedCheckout& checkout = interface_checkout();
  auto limit = limit_workers(state);
  bench::set_counting(false);
  std::size_t found = 0;
  // Overwritten each round, so the value stays the same however many iterations run.
  for (auto _ : state) found = stub_gen::harvest_register_event_names({checkout.root}).size();
  bench::set_counting(true);
  finish_scan(state, found);
}
// Each Arg is a worker count that limit_workers reads. Real time is needed because the default CPU
// time covers just the calling thread and would miss work done on the other TBB threads.
BENCHMARK(BM_HarvestRegisterEventNames)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanFramexmlGlobalFunctions(benchmark::State& state) {
  const GeneratedCheckout& checkout = interface_checkout();
  auto limit = limit_workers(state);
  bench::set_counting(false);
  std::size_t found = 0;
  for (auto _ : state) {
    // Declared inside the loop, so freeing the result is timed together with the scan.
    stub_gen::FrameXmlGlobals globals = stub_gen::scan_framexml_global_functions(checkout.root);
    found = globals.constants.size() + globals.functions.size();
  }
  bench::set_counting(true);
  finish_scan(state, found);
}
BENCHMARK(BM_ScanFramexmlGlobalFunctions)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// One task per file, as the rows that call it run it.
void BM_CollectPatternMatches(benchmark::State& state) {
  const GeneratedCheckout& checkout = interface_checkout();
  auto limit = limit_workers(state);
  std::vector<fs::path> files;
  // The file list is collected once, outside the timing, whereas the two scans above are handed
  // just the root.
  stub_gen::collect_lua_files(checkout.root / "Interface", files);
  // Compiled once and shared by reference among the tasks. It matches GeneratedFrame12_Show3 but
  // not GeneratedFrame12_SHOW3, since lowercase letters must follow the first capital.
  const platform::Regex pattern(R"re(GeneratedFrame\d+_[A-Z][a-z]+\d+)re");
  bench::set_counting(false);
  std::size_t found = 0;
  for (auto _ : state) {
    // One slot per file, sized before the tasks start. Each task writes only its own index, so no
    // lock is needed.
    std::vector<stub_gen::NameSet> per_file(files.size());
    tbb::parallel_for(std::size_t{0}, files.size(),
                      [&](std::size_t i) { per_file[i] = stub_gen::collect_pattern_matches(pattern, files[i]); });
    stub_gen::NameSet all;
    // Runs on one thread after parallel_for has returned. Names found in several files count once:
    // {A, B} and {B, C} give 3.
    for (stub_gen::NameSet& names : per_file) all.merge(names);
    found = all.size();
  }
  bench::set_counting(true);
  finish_scan(state, found);
}
BENCHMARK(BM_CollectPatternMatches)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A LuaEnum.lua text of the game's shape: 600 Enum tables and 40 Constants sub-tables.
std::string generated_lua_enum_text() {
  std::string text = "Enum = {\n";
  for (int t = 0; t < 600; ++t) {
    text += "\tGeneratedLuaEnum" + std::to_string(t) + " = {\n";
    // Member names and values repeat in every table, and only the table name is unique. The 600
    // tables hold 4,800 members.
    for (int m = 0; m < 8; ++m) text += "\t\tMember" + std::to_string(m) + " = " + std::to_string(m) + ",\n";
    text += "\t},\n";
  }
  text += "}\n\nConstants = {\n";
  for (int t = 0; t < 40; ++t) {
    text += "\tGeneratedConstants" + std::to_string(t) + " = {\n";
    // Values step by seven, so VALUE_3 is 21.
    for (int m = 0; m < 10; ++m) text += "\t\tVALUE_" + std::to_string(m) + " = " + std::to_string(m * 7) + ",\n";
    text += "\t},\n";
  }
  return text + "}\n";
}

void BM_SixStubWriters(benchmark::State& state) {
  const GeneratedCheckout& checkout = documentation_checkout();
  const stub_gen::ApiDocs docs = stub_gen::parse_blizzard_api_docs(checkout.root);
  stub_gen::DocEnumerations enumerations = stub_gen::parse_doc_enumerations(checkout.root);
  const std::string lua_enum = generated_lua_enum_text();
  stub_gen::EnumTables enums = stub_gen::parse_lua_enum_categories(lua_enum);
  // On a shared name the documentation's members replace those from the generated LuaEnum text, so
  // this must follow the parse above.
  for (auto& [name, members] : enumerations.enums) enums.insert_or_assign(name, members);
  const stub_gen::ConstantTables constants = stub_gen::parse_lua_enum_constants(lua_enum);
  stub_gen::NameSet enum_names;
  // Filled after the merge so that the writers see the enum names of both sources.
  for (const auto& [name, members] : enums) enum_names.insert(name);
  // This also needs the interface tree, so running this benchmark alone writes both checkouts,
  // before timing begins.
  stub_gen::NameSet event_names = stub_gen::harvest_register_event_names({interface_checkout().root});
  // This set and the two vendor inputs stay empty, so they contribute no names to the writers.
  const stub_gen::NameSet existing_names;
  const stub_gen::MethodDefinitions vendor_methods;
  const stub_gen::NameSet vendor_classes;
  bench::set_counting(false);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Adding up the sizes uses every result. The six results are temporaries of one expression, so
    // all of them stay in memory until the sum is complete.
    bytes = stub_gen::write_blizzard_api_stub(docs, existing_names, enum_names).size() +
            stub_gen::write_blizzard_structures_stub(docs, existing_names, enum_names).size() +
            stub_gen::write_script_object_methods_stub(docs, enum_names, vendor_methods, vendor_classes).size() +
            stub_gen::write_blizzard_enums_stub(enums, existing_names).size() +
            stub_gen::write_constants_stub(constants).size() +
            stub_gen::write_blizzard_events_stub(docs, enum_names, event_names).size();
  }
  bench::set_counting(true);
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SixStubWriters)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// A filtered run writes only the checkouts its benchmarks ask for, and static destruction removes
// them after main returns.
BENCHMARK_MAIN();
