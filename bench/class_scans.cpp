// The class scans: class discovery, built names and the callback scan on a dense file; the
// index builds over the game API's annotation set and a generated workspace, and one changed
// file's rescan; the stub scan index's build, size and lookups; growth of big tables.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/annotations/blob_codec/scan_index_codec.hpp"
#include "engine/annotations/corpus/declared_functions.hpp"
#include "engine/annotations/file_scan.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/scan_defclass.hpp"
#include "engine/annotations/scan_index_build.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"

namespace {

using namespace orvane;
using namespace orvane::engine::annotations;
namespace fs = std::filesystem;

// The machine is shared: besides mean and median, report the fastest of five repetitions.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
// Only the aggregate rows are printed, not the five single runs. The added "min" is also computed
// over each counter, so for a rate such as bytes per second it shows the slowest repetition, not
// the fastest.
void repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
}

// The tree is declared after the text it was parsed from, so it is destroyed first.
struct ParsedFile {
  fs::path path;
  std::string text;
  syntax::SyntaxTree tree;
};

// The text is moved into its heap object before parsing, and the parser is given that member
// rather than the argument. Parsing first and moving afterwards could relocate the characters of a
// short string under anything in the tree that points at them.
std::unique_ptr<ParsedFile> parse_text(fs::path path, std::string text) {
  auto file = std::make_unique<ParsedFile>(ParsedFile{std::move(path), std::move(text), {}});
  file->tree = syntax::parser::parse(file->text);
  return file;
}

// Globals and classes of files; the global scan's records, or the declared functions while it records none.
struct Scanned {
  std::vector<ExternalGlobal> globals;
  std::vector<ClassDeclaration> classes;
  // The fallback is decided for each file on its own: a file whose global scan finds nothing uses
  // its declared functions, while the next file may still use the scan's records.
  void add(const ParsedFile& file) {
    std::vector<ExternalGlobal> found = scan_globals(file.tree, 0, file.path, false, false, {}).globals;
    if (found.empty()) found = testing::declared_functions(file.tree, file.path);
    for (ExternalGlobal& g : found) globals.push_back(std::move(g));
    for (ClassDeclaration& c : scan_file_annotation_declarations(file.tree, 0).classes) {
      // The declaration scan is given only the tree, not the path, so the origin is filled in
      // here.
      c.origin = file.path;
      classes.push_back(std::move(c));
    }
  }
  // The pointers aim into `globals`, so a later `add` that makes the vector grow leaves them
  // dangling. Take them once everything has been added.
  std::vector<const ExternalGlobal*> global_refs() const {
    std::vector<const ExternalGlobal*> out;
    for (const ExternalGlobal& g : globals) out.push_back(&g);
    return out;
  }
  std::vector<const ClassDeclaration*> class_refs() const {
    std::vector<const ClassDeclaration*> out;
    for (const ClassDeclaration& c : classes) out.push_back(&c);
    return out;
  }
};

// A file that cannot be read becomes an empty source under the same path, so it adds no
// declarations and raises no error.
std::unique_ptr<ParsedFile> read_file(const fs::path& path) {
  syntax::SourceText text = syntax::read_source_file(path);
  return parse_text(path, text.ok() ? std::string(text.value()) : std::string());
}

// The annotation set beside the project root, or the copy ORVANE_ANNOTATIONS_DIR names.
fs::path annotation_set() {
  // A variable that is set but empty counts as unset; both cases fall back to the directory
  // compiled in through the macro of the same name.
  const char* dir = std::getenv("ORVANE_ANNOTATIONS_DIR");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(ORVANE_ANNOTATIONS_DIR);
}

// The annotation set and the stub file declaring each class-scan tag.
const Scanned& stub_set() {
  static const Scanned scanned = [] {
    Scanned out;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(annotation_set())) {
      if (entry.is_regular_file() && entry.path().extension() == ".lua") paths.push_back(entry.path());
    }
    // Directory iteration has no specified order. Sorting gives the index builder its records in
    // the same order on every run, and the class-scan stub file, appended afterwards, stays last.
    std::sort(paths.begin(), paths.end());
    paths.push_back(ORVANE_CLASS_SCAN_STUBS);
    // The parsed file is freed at the end of this statement, so whatever `add` keeps must own its
    // strings and not point into the text or tree.
    for (const fs::path& path : paths) out.add(*read_file(path));
    return out;
  }();
  return scanned;
}

// Built on first use. `stub_set` is completed inside this initializer, so it is destroyed after
// the index at exit.
const StubScanIndex& stub_index() {
  static const StubScanIndex index = build_stub_scan_index(stub_set().globals, stub_set().classes);
  return index;
}

// About 1 MB: class-defining calls with table literals and parents, fields of class variables,
// builder chains, constructors and methods assigning `self` fields, registry calls.
std::string dense_source(int classes) {
  std::string s = "local ADDON, ns = ...\n";
  for (int c = 0; c < classes; ++c) {
    const std::string n = std::to_string(c);
    const std::string v = "C" + n;
    // Each class names the previous one as its parent, so the classes form a single chain: C0 has
    // nil, C1 has C0, and with 1400 classes C1399 sits at the end of 1399 parent links.
    const std::string parent = c == 0 ? "nil" : "C" + std::to_string(c - 1);
    s += "local " + v + " = ClassLib.NewClass('Class" + n + "', " + parent +
         ")\nlocal T" + n + " = { item = ClassLib.NewClass('Item" + n + "'), n = 1 }\n";
    s += v + ".count = 0\n" + v + ".label = 'x'\n" + v + ".parts.first = true\n";
    s += v + ".made = WidgetBuilder:SetName('Made" + n + "'):AddNumber('w')\n";
    // The constructor assigns one field inside an `if`, and `Update` below assigns one inside a
    // `for`, so finding every `self` field means descending into nested blocks.
    s += "function " + v + ".New()\n  self.a = 1\n  self.frame = CreateFrame('Frame')\n"
         "  if self.a then self.b = 'x' end\n  return self\nend\n";
    s += "function " + v + ":Update(x)\n  self.total = x\n  for i = 1, 3 do self.last = i end\nend\n";
    s += "local W" + n + " = WidgetBuilder:SetName('Built" + n + "'):AddNumber('width'):AddNumber('height')\n";
    // The event list mixes two string literals with one `Enum` member, which is not a literal and
    // differs for each class.
    s += "EventHub:RegisterEvents({ 'PLAYER_LOGIN', 'ADDON_LOADED', Enum.E" + n + " })\n";
    s += "local f" + n + " = CreateFrame('Frame')\nf" + n + ":RegisterEvent('PLAYER_LOGIN')\n"
         "f" + n + ":SetScript('OnEvent', function(self, event) end)\n\n";
  }
  return s;
}

// A workspace file: annotated functions of a table and a class.
std::string workspace_source(int i) {
  // For i = 7 this declares class Mod7 with `Mod7.Create(a)` returning Mod7, the colon method
  // `Mod7:Name()` returning string, and the generic `Mod7.Same(x)`. The number keeps names
  // distinct between files.
  const std::string n = std::to_string(i);
  return "---@class Mod" + n + "\nMod" + n + " = {}\n---@param a number\n---@return Mod" + n +
         "\nfunction Mod" + n + ".Create(a) end\n---@return string\nfunction Mod" + n +
         ":Name() end\n---@generic T\n---@param x T\n---@return T\nfunction Mod" + n + ".Same(x) end\n";
}

struct Workspace {
  std::vector<std::unique_ptr<ParsedFile>> files;
  Scanned scanned;
};
const Workspace& workspace() {
  static const Workspace ws = [] {
    Workspace out;
    for (int i = 0; i < 1000; ++i) {
      out.files.push_back(parse_text("ws/file" + std::to_string(i) + ".lua", workspace_source(i)));
      out.scanned.add(*out.files.back());
    }
    // The dense file must stay last, because the rescan benchmark takes `files.back()` as its
    // changed file. It is not added to `scanned`, so the workspace globals and classes come from
    // the 1000 small files alone.
    out.files.push_back(parse_text("ws/dense.lua", dense_source(40)));
    return out;
  }();
  return ws;
}

void BM_DenseFileScans(benchmark::State& state) {
  const auto file = parse_text("dense.lua", dense_source(static_cast<int>(state.range(0))));
  const auto globals = workspace().scanned.global_refs();
  const auto classes = workspace().scanned.class_refs();
  // The indexes are built ahead of the timed loop, so only the scans, and in mode 0 their shared
  // lists, are measured.
  const DefclassIndex defclass = discover_defclass_classes(DefclassInput{globals, classes, stub_index()});
  const BuiltNameIndex built = collect_built_names(stub_index(), globals);
  const EventGenerators events = collect_event_generators(stub_index(), globals);
  std::size_t found = 0;
  // 0: the three scans; 1, 2, 3: each alone.
  const std::int64_t which = state.range(1);
  for (auto _ : state) {
    // Reset on each pass, so the `records` counter is the result count of one pass and not a sum
    // over iterations.
    found = 0;
    // Together, the scans share one list of the file's calls, one of its statements and one of
    // its statements' built-name matches.
    std::vector<std::uint32_t> calls;
    std::vector<syntax::Statement> statements;
    BuiltNameCalls built_calls;
    if (which == 0) {
      // Building the shared lists is part of the measured time of mode 0. The matching step reads
      // `statements`, so the flattening has to come before it.
      calls = calls_in_preorder(file->tree.root(), false);
      flatten_block_statements(statements, file->tree.root());
      built_calls = match_built_name_calls(statements, built.name_param_by_path);
    }
    // In modes 1 to 3 the scans receive null pointers, not pointers to the empty lists above,
    // which would look like a file without calls or statements.
    const std::vector<std::uint32_t>* shared = which == 0 ? &calls : nullptr;
    const std::vector<syntax::Statement>* shared_statements = which == 0 ? &statements : nullptr;
    const BuiltNameCalls* shared_built = which == 0 ? &built_calls : nullptr;
    if (which == 0 || which == 1) {
      found += scan_defclass(file->tree, 0, defclass, true, "Addon", shared, shared_statements, shared_built).size();
    }
    if (which == 0 || which == 2) {
      found += apply_built_names(file->tree, 0, built, true, shared_statements, shared_built).size();
    }
    if (which == 0 || which == 3) {
      found += scan_callback_receivers(file->tree, 0, events, "Addon", shared, shared_statements).registrations.size();
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["records"] = static_cast<double>(found);
  state.counters["bytes"] = static_cast<double>(file->text.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file->text.size()));
}
// The first argument is the number of classes in the generated file, the second the scan
// selection. Comparing mode 0 with the sum of modes 1, 2 and 3 shows what sharing the lists saves.
BENCHMARK(BM_DenseFileScans)->Args({1400, 0})->Args({1400, 1})->Args({1400, 2})->Args({1400, 3})->Apply(repeated);

void BM_IndexBuilds(benchmark::State& state) {
  const auto globals = workspace().scanned.global_refs();
  const auto classes = workspace().scanned.class_refs();
  for (auto _ : state) {
    const DefclassIndex defclass = discover_defclass_classes(DefclassInput{globals, classes, stub_index()});
    const BuiltNameIndex built = collect_built_names(stub_index(), globals);
    // Using a size from both indexes keeps the compiler from dropping either build.
    benchmark::DoNotOptimize(defclass.defclass_functions.size() + built.name_param_by_path.size());
  }
  state.counters["stub_globals"] = static_cast<double>(stub_index().annotated.size());
  state.counters["stub_classes"] = static_cast<double>(stub_index().classes.size());
  state.counters["ws_globals"] = static_cast<double>(globals.size());
}
BENCHMARK(BM_IndexBuilds)->Apply(repeated);

// One changed file of the workspace: the workspace part of both indexes rebuilt over the stub
// part kept from the bundle's load, then its two scans.
void BM_ChangedFileRescan(benchmark::State& state) {
  const auto globals = workspace().scanned.global_refs();
  const auto classes = workspace().scanned.class_refs();
  const ParsedFile& changed = *workspace().files.back();
  // Made once before the loop, so the time of the stub half is not counted. The built-name scan
  // below takes no such half; it is handed the stub index itself.
  const std::shared_ptr<const DefclassStubHalf> stub_half = build_defclass_stub_half(stub_index());
  for (auto _ : state) {
    auto discovered =
        run_defclass_scan(changed.tree, 0, DefclassInput{globals, classes, stub_index()}, stub_half, true, "Addon");
    auto named = scan_built_name(changed.tree, 0, stub_index(), globals, true);
    benchmark::DoNotOptimize(discovered.size() + named.size());
  }
  state.counters["bytes"] = static_cast<double>(changed.text.size());
}
BENCHMARK(BM_ChangedFileRescan)->Apply(repeated);

void BM_StubScanIndexBuild(benchmark::State& state) {
  const Scanned& set = stub_set();
  std::size_t encoded = 0;
  for (auto _ : state) {
    const StubScanIndex index = build_stub_scan_index(set.globals, set.classes);
    // Encoding is timed together with the build; the size left by the last pass becomes the
    // `encoded_bytes` counter.
    encoded = blob_codec::encode_scan_index_bytes(index)->size();
    benchmark::DoNotOptimize(encoded);
  }
  state.counters["encoded_bytes"] = static_cast<double>(encoded);
  state.counters["names"] = static_cast<double>(stub_index().referrers.names.size());
  state.counters["edges"] = static_cast<double>(stub_index().referrers.edges.size());
}
BENCHMARK(BM_StubScanIndexBuild)->Apply(repeated);

void BM_ReferrersLookupEveryName(benchmark::State& state) {
  const Referrers& referrers = stub_index().referrers;
  for (auto _ : state) {
    std::size_t total = 0;
    // One iteration looks up every name once, so the reported time is for the whole pass. The
    // items processed are names times iterations, which makes the item rate lookups per second.
    for (const std::string& name : referrers.names) total += referrers.lookup(name).size();
    benchmark::DoNotOptimize(total);
  }
  state.counters["names"] = static_cast<double>(referrers.names.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(referrers.names.size()));
}
BENCHMARK(BM_ReferrersLookupEveryName)->Unit(benchmark::kMicrosecond);

// A hand-made index with one defining function, so the growth benchmarks need neither the
// annotation set nor the workspace. The key must equal the bare `NewClass` their generated sources
// call, where the class name is the first argument.
DefclassIndex table_index() {
  DefclassIndex index;
  DefclassFunction define;
  define.name_positions = {0};
  define.first_name_position = 0;
  define.name_position = 1;
  index.defclass_functions["NewClass"] = define;
  index.constructor_names = {"New"};
  return index;
}

// n fields in one table literal given to a class-defining function: time should grow with n.
void BM_BigTableLiteral(benchmark::State& state) {
  // For n = 2 the literal is `{ f0 = 1, f1 = 1, }` spread over lines. All field names differ, so
  // the number of distinct fields grows with n.
  std::string text = "local A = NewClass('A', {\n";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "  f" + std::to_string(i) + " = 1,\n";
  text += "})\n";
  const auto file = parse_text("big.lua", std::move(text));
  const DefclassIndex index = table_index();
  for (auto _ : state) benchmark::DoNotOptimize(scan_defclass(file->tree, 0, index, false, std::nullopt));
}
// Each size doubles the one before. Linear work takes about 8 times as long at 200000 as at 25000;
// quadratic work would take about 64 times.
BENCHMARK(BM_BigTableLiteral)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Apply(repeated);

// n `Foo.k = v` lines after one defining call.
void BM_ClassVariableFields(benchmark::State& state) {
  // Here every field is a statement of its own, n + 1 in all, whereas the table literal above puts
  // its n fields into one statement.
  std::string text = "local Foo = NewClass('Foo')\n";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "Foo.k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  const auto file = parse_text("fields.lua", std::move(text));
  const DefclassIndex index = table_index();
  for (auto _ : state) benchmark::DoNotOptimize(scan_defclass(file->tree, 0, index, false, std::nullopt));
}
BENCHMARK(BM_ClassVariableFields)->Arg(10000)->Arg(20000)->Arg(40000)->Apply(repeated);

}  // namespace

// The shared inputs are built when a benchmark first asks for them, so a run filtered to the two
// growth benchmarks never reads the annotation set.
BENCHMARK_MAIN();
