// Loading the stub blobs (read, decompress, decode, complete; the files blob too) and writing
// the main one (encode, compress), on the blobs the build packed from the shared annotation set
// (a synthetic store of the game API's size when there are none), what each stored field of the
// main blob costs, and the pack tool's phases.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "engine/pre_globals/blob/store_codec.hpp"
#include "engine/pre_globals/blob/stub_blob_frames.hpp"
#include "engine/pre_globals/blob/stub_file_contents.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "engine/pre_globals/blob/stub_scan_index.hpp"
#include "platform/binary/encoder.hpp"
#include "platform/log.hpp"
#include "stub_gen/stub_pack.hpp"
#include "support/allocation_counter.hpp"
#include "support/process_allocator.hpp"

namespace {

using namespace orvane;
using namespace orvane::engine::analysis::model;
using namespace orvane::engine::pre_globals::blob;
using engine::annotations::AnnotationType;
using core::ValueType;

constexpr std::uint64_t kSymbols = 50'000;
constexpr std::uint64_t kFunctions = 20'000;
constexpr std::uint64_t kTables = 12'000;
constexpr std::uint64_t kFieldsPerTable = 6;

double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
void repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
}

ExternalLocation location(std::uint64_t i) {
  return ExternalLocation{"vendor/Annotations/Core/Blizzard_File" + std::to_string(i % 400) + ".lua",
                          static_cast<std::uint32_t>(i * 40), static_cast<std::uint32_t>(i * 40 + 30),
                          static_cast<std::uint32_t>(i * 40 + 9), static_cast<std::uint32_t>(i * 40 + 20), std::nullopt};
}

// Stub functions with two parameters and a return, their parameter symbols, globals
// holding them, class tables of fields pointing at them, and the name maps.
PrecomputedStubs synthetic_stubs() {
  std::vector<Scope> scopes;
  std::vector<Symbol> symbols;
  std::vector<Function> functions;
  std::vector<Expr> exprs;
  std::vector<TableInfo> tables;
  PreResolvedGlobals store;
  for (std::uint64_t f = 0; f < kFunctions; ++f) {
    Scope scope;
    scope.parent = ScopeIndex(0);
    Function function;
    function.def_node = DefNode{static_cast<std::uint32_t>(f * 40), static_cast<std::uint32_t>(f * 40 + 30), std::nullopt};
    function.scope = ScopeIndex::global(f);
    const SymbolIndex param = SymbolIndex::global(symbols.size());
    Symbol symbol;
    symbol.name = SymbolName::name(f % 2 == 0 ? "unit" : "index");
    symbol.scope = ScopeIndex::global(f);
    symbol.versions.push_back(SymbolVersion{{}, std::nullopt, ValueType::string(), {}, ScopeIndex::global(f), 0, {}});
    symbols.push_back(std::move(symbol));
    scope.symbols.emplace(SymbolName::name(f % 2 == 0 ? "unit" : "index"), param);
    function.args = {param};
    function.return_annotations = {f % 3 == 0 ? ValueType::number() : ValueType::boolean()};
    function.return_annotations_raw = {AnnotationType::simple(f % 3 == 0 ? "number" : "boolean")};
    function.return_labels = {"result"};
    function.param_annotations = {AnnotationType::simple("UnitToken")};
    function.param_descriptions = {std::nullopt};
    function.param_optional = {false};
    function.doc = "Returns information about the unit given by its token " + std::to_string(f) + ".";
    function.flavors = core::FlavorSet::all();
    scopes.push_back(std::move(scope));
    functions.push_back(std::move(function));
  }
  IdMap<FunctionIndex, ExternalLocation> function_locations;
  for (std::uint64_t f = 0; f < kFunctions; ++f) function_locations.emplace(FunctionIndex::global(f), location(f));
  IdMap<SymbolIndex, ExternalLocation> symbol_locations;
  while (symbols.size() < kSymbols) {
    const std::uint64_t g = symbols.size();
    const std::string name = "C_Global" + std::to_string(g);
    Symbol symbol;
    symbol.name = SymbolName::name(name);
    symbol.scope = ScopeIndex(0);
    const ValueType type = g % 2 == 0 ? ValueType::function(FunctionIndex::global(g % kFunctions))
                                      : ValueType::table(TableIndex::global(g % kTables));
    symbol.versions.push_back(SymbolVersion{{}, std::nullopt, type, {}, ScopeIndex(0), 0, {}});
    symbols.push_back(std::move(symbol));
    store.scope0_symbols.emplace(SymbolName::name(name), SymbolIndex::global(g));
    symbol_locations.emplace(SymbolIndex::global(g), location(g));
  }
  IdMap<TableIndex, StringMap<ExternalLocation>> field_locations;
  for (std::uint64_t t = 0; t < kTables; ++t) {
    TableInfo table;
    table.name = (t % 10 == 0 ? "Enum.Kind" : "Class") + std::to_string(t);
    auto& sites = field_locations[TableIndex::global(t)];
    for (std::uint64_t k = 0; k < kFieldsPerTable; ++k) {
      const std::string field_name = "Field" + std::to_string(k);
      FieldInfo field;
      field.value_expr = ExprId::global(exprs.size());
      exprs.push_back(Expr::FunctionLiteral{FunctionIndex::global((t * kFieldsPerTable + k) % kFunctions)});
      field.ty = ValueType::function(FunctionIndex::global((t * kFieldsPerTable + k) % kFunctions));
      table.fields.insert_or_assign(field_name, std::move(field));
      sites.emplace(field_name, location(t * kFieldsPerTable + k));
    }
    if (t % 3 == 0) table.parents = {TableIndex::global(t / 3)};
    store.classes.emplace(*table.name, TableIndex::global(t));
    store.class_locations.write().emplace(*table.name, location(t));
    tables.push_back(std::move(table));
  }
  for (int a = 0; a < 2'000; ++a) {
    store.aliases.emplace("Alias" + std::to_string(a), ValueType::union_unchecked({ValueType::string_literal("a"),
                                                                                   ValueType::string_literal("b")}));
  }
  store.scopes = LayeredVec<Scope>::from_list(std::move(scopes));
  store.symbols = LayeredVec<Symbol>::from_list(std::move(symbols));
  store.functions = LayeredVec<Function>::from_list(std::move(functions));
  store.exprs = LayeredVec<Expr>::from_list(std::move(exprs));
  store.tables = LayeredVec<TableInfo>::from_list(std::move(tables));
  store.symbol_locations = SharedMap<SymbolIndex, ExternalLocation>::from_map(std::move(symbol_locations));
  store.function_locations = SharedMap<FunctionIndex, ExternalLocation>::from_map(std::move(function_locations));
  store.field_locations = SharedMap<TableIndex, StringMap<ExternalLocation>>::from_map(std::move(field_locations));
  return PrecomputedStubs{std::move(store), StubScanIndex{}};
}

// The folder the build packs the shared set's blobs into, when it holds a main blob.
std::optional<std::filesystem::path> packed_folder() {
  const std::filesystem::path folder = ORVANE_PACKED_STUBS_DIR;
  if (std::filesystem::exists(folder / STUB_BLOB_FILE_NAME)) return folder;
  return std::nullopt;
}

const PrecomputedStubs& stubs() {
  static const PrecomputedStubs value = [] {
    if (const auto folder = packed_folder()) {
      if (auto loaded = load_precomputed_stubs_from(*folder); loaded.ok()) return std::move(loaded).value();
    }
    return synthetic_stubs();
  }();
  return value;
}

double file_mib(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0.0 : static_cast<double>(size) / (1 << 20);
}

std::vector<std::uint8_t> encode(const PrecomputedStubs& bundle) {
  return *platform::binary::encode_record([&](Encoder& e) { Codec<PrecomputedStubs>::write(e, bundle); });
}

const std::vector<std::uint8_t>& payload() {
  static const std::vector<std::uint8_t> value = encode(stubs());
  return value;
}

// The packed blobs' folder, else the synthetic blob file in a stubs folder of its own.
const std::filesystem::path& blob_folder() {
  static const std::filesystem::path folder = [] {
    if (const auto packed = packed_folder()) return *packed;
    const auto dir = std::filesystem::temp_directory_path() / ("orvane_bench_stubs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::uint8_t> file(STUB_BLOB_HEADER.begin(), STUB_BLOB_HEADER.end());
    const auto frame = *zstd_compress_all(payload(), STUB_BLOB_COMPRESSION_LEVEL);
    file.insert(file.end(), frame.begin(), frame.end());
    std::ofstream(dir / STUB_BLOB_FILE_NAME, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::atexit([] { std::filesystem::remove_all(blob_folder()); });
    return dir;
  }();
  return folder;
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt);
}

// (a) What a start-up pays: read (mapped), decompress, decode, complete.
// Dropping the result is not part of the load.
void BM_LoadStubBlob(benchmark::State& state) {
  const std::filesystem::path& folder = blob_folder();
  for (auto _ : state) {
    auto loaded = load_precomputed_stubs_from(folder);
    if (!loaded.ok()) state.SkipWithError(loaded.error().text().c_str());
    benchmark::DoNotOptimize(loaded);
    state.PauseTiming();
    { auto dropped = std::move(loaded); }
    state.ResumeTiming();
  }
  state.counters["blob_MiB"] = file_mib(folder / STUB_BLOB_FILE_NAME);
  state.counters["files_blob_MiB"] = file_mib(folder / STUB_FILES_BLOB_FILE_NAME);
  state.counters["packed"] = packed_folder() ? 1 : 0;
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_LoadStubBlob)->Apply(repeated);

// The files blob alone: its texts are read only for the editor's view of a stub file.
void BM_LoadStubFilesBlob(benchmark::State& state) {
  const std::filesystem::path& folder = blob_folder();
  std::size_t files = 0;
  for (auto _ : state) {
    auto texts = load_stub_file_contents_from(folder);
    files = texts.size();
    benchmark::DoNotOptimize(texts);
    state.PauseTiming();
    { auto dropped = std::move(texts); }
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(files);
  state.counters["files_blob_MiB"] = file_mib(folder / STUB_FILES_BLOB_FILE_NAME);
}
BENCHMARK(BM_LoadStubFilesBlob)->Apply(repeated);

constexpr const char* LOAD_ONCE_FLAG = "--load-once";
constexpr const char* LOAD_BOTH_ONCE_FLAG = "--load-both-once";

// The child's side of the fresh loads: one load of the main blob (with `both`, the files blob
// at the same time on a thread of its own, as the server's start-up loads them), its time in
// seconds, the peak resident set in MiB and the page faults the load took on standard output.
int load_once(const char* folder, bool both) {
  const double faults_before = minor_faults();
  const auto start = std::chrono::steady_clock::now();
  std::size_t files = 0;
  std::thread files_load;
  if (both) files_load = std::thread([&] { files = load_stub_file_contents_from(std::filesystem::path(folder)).size(); });
  auto loaded = load_precomputed_stubs_from(std::filesystem::path(folder));
  if (files_load.joinable()) files_load.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!loaded.ok() || (both && files == 0)) return 1;
  std::printf("%f %f %f\n", seconds, peak_rss_mib(), minor_faults() - faults_before);
  return 0;
}

// The same load in a fresh process, as a start-up does it: every page the store
// needs is new, and nothing an earlier round freed is at hand. The process times
// the load alone; its peak resident set is the whole process's.
void fresh_load(benchmark::State& state, const char* flag) {
  const std::string folder = blob_folder().string();
  double peak_mib = 0;
  double faults = 0;
  for (auto _ : state) {
    const std::string command =
        "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' " + flag + " '" + folder + "'";
    std::FILE* child = ::popen(command.c_str(), "r");
    double seconds = -1;
    if (child == nullptr || std::fscanf(child, "%lf %lf %lf", &seconds, &peak_mib, &faults) != 3) seconds = -1;
    if (child != nullptr && ::pclose(child) != 0) seconds = -1;
    if (seconds < 0) {
      state.SkipWithError("the fresh load failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["peak_rss_MiB"] = peak_mib;
  state.counters["page_faults"] = faults;
}
void BM_LoadStubBlobFresh(benchmark::State& state) { fresh_load(state, LOAD_ONCE_FLAG); }
BENCHMARK(BM_LoadStubBlobFresh)->Apply(repeated)->UseManualTime()->Iterations(3);
// Both blobs, as the server's start-up loads them: the files blob beside the store.
void BM_LoadBothBlobsFresh(benchmark::State& state) { fresh_load(state, LOAD_BOTH_ONCE_FLAG); }
BENCHMARK(BM_LoadBothBlobsFresh)->Apply(repeated)->UseManualTime()->Iterations(3);

// The decoding alone, from the decompressed payload in memory.
void BM_DecodeStubPayload(benchmark::State& state) {
  for (auto _ : state) {
    auto decoded = platform::binary::decode_bytes(payload(), [](Decoder& d) {
      PrecomputedStubs bundle;
      Codec<PrecomputedStubs>::read(d, bundle);
      return bundle;
    });
    benchmark::DoNotOptimize(decoded);
    state.PauseTiming();
    { auto dropped = std::move(decoded); }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DecodeStubPayload)->Apply(repeated);

// One stored field of the store, or the scan index after them: its bytes alone and a decoder
// of them into a fresh value, which the caller holds while it counts the heap.
struct StoredPart {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::function<std::shared_ptr<void>(Decoder&)> decode;
};

template <class T>
std::function<std::shared_ptr<void>(Decoder&)> fresh_decoder(std::function<void(Decoder&, T&)> read) {
  return [read](Decoder& d) {
    auto value = std::make_shared<T>();
    read(d, *value);
    return std::shared_ptr<void>(value);
  };
}

const std::vector<StoredPart>& stored_parts() {
  static const std::vector<StoredPart> parts = [] {
    std::vector<StoredPart> out;
    for_each_store_field(stubs().globals, [&](const char* name, const auto& field) {
      using Field = std::remove_cvref_t<decltype(field)>;
      out.push_back({name, *platform::binary::encode_record([&](Encoder& e) { write_value(e, field, name); }),
                     fresh_decoder<Field>([](Decoder& d, Field& value) { read_value(d, value); })});
    });
    out.push_back({"scan_index",
                   *platform::binary::encode_record([&](Encoder& e) { Codec<StubScanIndex>::write(e, stubs().scan_index); }),
                   fresh_decoder<StubScanIndex>([](Decoder& d, StubScanIndex& index) { Codec<StubScanIndex>::read(d, index); })});
    return out;
  }();
  return parts;
}

// What one stored part costs: its stored bytes, its decoding time, and the heap and
// allocations the decoded value holds.
void BM_DecodeStoredPart(benchmark::State& state, std::size_t part) {
  const StoredPart& stored = stored_parts()[part];
  double heap_mib = 0;
  double allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::set_counting(true);
    const std::ptrdiff_t live_before = bench::live_bytes();
    const std::size_t allocations_before = bench::allocations();
    state.ResumeTiming();
    auto decoded = platform::binary::decode_bytes(stored.bytes, stored.decode);
    state.PauseTiming();
    if (!decoded.ok()) state.SkipWithError(decoded.failure().message.c_str());
    heap_mib = static_cast<double>(bench::live_bytes() - live_before) / (1 << 20);
    allocations = static_cast<double>(bench::allocations() - allocations_before);
    { auto dropped = std::move(decoded); }
    bench::set_counting(false);
    state.ResumeTiming();
  }
  state.counters["stored_MiB"] = static_cast<double>(stored.bytes.size()) / (1 << 20);
  state.counters["heap_MiB"] = heap_mib;
  state.counters["allocations"] = allocations;
}

void register_stored_parts() {
  for (std::size_t part = 0; part < stored_parts().size(); ++part) {
    benchmark::RegisterBenchmark(("BM_DecodeStoredPart/" + stored_parts()[part].name).c_str(), BM_DecodeStoredPart,
                                 part)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
}

// (b) The writer's part: the size pass and the write pass, then the compression.
void BM_EncodeStubBundle(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(encode(stubs()));
  state.counters["payload_MiB"] = static_cast<double>(payload().size()) / (1 << 20);
  state.counters["packed"] = packed_folder() ? 1 : 0;
}
BENCHMARK(BM_EncodeStubBundle)->Apply(repeated);

void BM_CompressStubBundle(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    auto frame = zstd_compress_all(payload(), STUB_BLOB_COMPRESSION_LEVEL);
    size = frame->size();
    benchmark::DoNotOptimize(frame);
  }
  state.counters["compressed_MiB"] = static_cast<double>(size) / (1 << 20);
}
BENCHMARK(BM_CompressStubBundle)->Apply(repeated);

// (c) The pack tool's work over the shared set: scan, build, finish, each blob's encode,
// compress and write, and the load that checks them (per phase, ms).
void BM_PackSharedSet(benchmark::State& state) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("orvane_bench_pack_" + std::to_string(::getpid()));
  std::map<std::string, double> phase_ms;
  std::size_t runs = 0;
  orvane::stub_gen::StubPackReport last;
  for (auto _ : state) {
    auto report = orvane::stub_gen::pack_stubs({ORVANE_ANNOTATIONS_DIR, ORVANE_STUB_OVERRIDES_DIR, std::nullopt, out});
    if (!report.ok()) {
      state.SkipWithError(report.failure().message.c_str());
      break;
    }
    for (const auto& phase : report.value().phases) {
      phase_ms[phase.label] += std::chrono::duration<double, std::milli>(phase.time).count();
    }
    last = std::move(report).value();
    ++runs;
  }
  std::filesystem::remove_all(out);
  for (const auto& [label, ms] : phase_ms) state.counters["ms " + label] = ms / static_cast<double>(runs);
  state.counters["main_blob_MiB"] = static_cast<double>(last.main_blob_bytes) / (1 << 20);
  state.counters["files_blob_MiB"] = static_cast<double>(last.files_blob_bytes) / (1 << 20);
  state.counters["files"] = static_cast<double>(last.counts.files);
  state.counters["globals"] = static_cast<double>(last.counts.globals);
}
BENCHMARK(BM_PackSharedSet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The allocator set up as the executable sets it, so the loads pay what a start-up pays.
  bench::use_process_allocator();
  // Timed runs pay nothing for the counting; the stored parts' heap figures turn it on.
  bench::set_counting(false);
  if (argc == 3 && std::string(argv[1]) == LOAD_ONCE_FLAG) return load_once(argv[2], false);
  if (argc == 3 && std::string(argv[1]) == LOAD_BOTH_ONCE_FLAG) return load_once(argv[2], true);
  // The writer's progress lines would drown the report.
  platform::LoggerConfig logger;
  logger.filter = platform::LogFilter::parse("warn");
  platform::install_logger(logger);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_stored_parts();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
