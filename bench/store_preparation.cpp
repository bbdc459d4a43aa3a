// The steps that prepare scanned globals for the store build (class producers, constructed
// members, enum tables) over the records of the game API's annotation set, of a generated
// 1,000-file workspace and of generated lists that do change, and the scan's template phase over
// received templates, the changing inputs at two sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/annotations/file_scan.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/store_preparation.hpp"
#include "syntax/parser.hpp"

#include "support/addon_corpus.hpp"
#include "support/allocation_counter.hpp"

namespace {

using namespace orvane;
using engine::annotations::ClassDeclaration;
using engine::annotations::ExternalGlobal;
using engine::annotations::NamePathSet;
using engine::annotations::PreparedGlobals;
using engine::annotations::StringKeySet;
namespace gk = engine::annotations::global_kind;
namespace vk = engine::annotations::value_kind;

// Times the steps that turn scanned records into store input, on lists that are made once, kept in
// function-local statics and shared between repetitions. Real and generated sources go through
// `scan_into`, while `changing_list` and `received_templates` build records by hand in shapes the
// steps have to rewrite. `Preparation::run` chains the steps, each reading what the one before it
// produced, and `prepare` wraps that chain with timing, allocation counts and the counters. The
// template phase is measured apart, on a scan state set up anew for each iteration. The minimum
// reported beside the library's aggregates comes from `fastest`, which needs a non-empty list.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
void repeated(benchmark::internal::Benchmark* b) {
  // Five repetitions are condensed into aggregates, with the minimum added because it is the
  // figure least disturbed by other load on the machine.
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest)->Unit(benchmark::kMicrosecond);
}

// Records and declared classes of a set of files, as the workspace builder receives them.
struct Scanned {
  std::vector<ExternalGlobal> records;
  std::vector<ClassDeclaration> classes;
  std::size_t files = 0;
  std::size_t bytes = 0;
};

// Parses once and runs both scans over the same tree, then moves the results to the end of `out`.
// Records therefore stay in the order in which the files are passed in.
void scan_into(Scanned& out, const std::string& text, const std::filesystem::path& path) {
  const syntax::SyntaxTree tree = syntax::parser::parse(text);
  std::vector<ExternalGlobal> records = engine::annotations::run_scan_globals_default(tree, 0, path);
  out.records.insert(out.records.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
  auto index = engine::annotations::scan_file_annotation_declarations(tree, 0);
  out.classes.insert(out.classes.end(), std::make_move_iterator(index.classes.begin()),
                     std::make_move_iterator(index.classes.end()));
  ++out.files;
  out.bytes += text.size();
}

// The scan runs on the first call and later calls return the same object. Callers fetch it before
// their timing loop, so its cost stays out of the results.
const Scanned& annotation_set() {
  static const Scanned scanned = [] {
    Scanned s;
    // A worktree keeps the set elsewhere: the environment names it then, as for the tests.
    const char* env = std::getenv("ORVANE_ANNOTATIONS_DIR");
    // A variable that is unset or empty falls back to the directory compiled in through the macro
    // of the same name.
    const std::filesystem::path dir = env && *env ? env : ORVANE_ANNOTATIONS_DIR;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The overloads taking an error code do not throw: a missing directory leaves the loop
    // unentered, and an error on the way ends it with the files found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
      if (it->is_regular_file() && it->path().extension() == ".lua") files.push_back(it->path());
    }
    // Directory iteration has no defined order; sorting gives the same record list on every run.
    std::sort(files.begin(), files.end());
    // An empty set is only reported, and the benchmarks go on with zero records.
    if (files.empty()) std::fprintf(stderr, "no annotation files under %s\n", dir.c_str());
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      scan_into(s, text.str(), f);
    }
    return s;
  }();
  return scanned;
}

const Scanned& workspace() {
  static const Scanned scanned = [] {
    Scanned s;
    bench::CorpusShape shape;
    shape.files = 1000;
    const std::vector<std::string> texts = bench::generate_addon_corpus(shape);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The path is only a label for the scan here, as the text comes from memory.
      scan_into(s, texts[i], std::filesystem::path("Workspace/Module" + std::to_string(i) + ".lua"));
    }
    return s;
  }();
  return scanned;
}

// What the workspace builder hands the steps: the stub classes as a lookup, the workspace's
// classes as a set, and the producers found in the list.
struct Preparation {
  StringKeySet stub_classes;
  StringKeySet workspace_classes;
  // Must match the callee that `changing_list` gives its enum records, or the enum step would not
  // recognise them.
  NamePathSet enum_makers = {{"MakeEnum"}};

  // Runs the three steps in their dependent order: the producers are an input of the member
  // expansion, and the list from that goes into the enum expansion. `constructed` stays a named
  // local until the final size is read, because the second step works on the list it hands out.
  // `copied` turns true if either step had to make a list of its own.
  std::size_t run(const std::vector<ExternalGlobal>& records, const std::vector<ClassDeclaration>& classes,
                  bool& copied) const {
    const StringKeySet producers = engine::annotations::class_producer_names(records, classes);
    // The lookup captures `this`, so the context may not outlive the object; it is used only
    // within this call.
    const engine::annotations::TemplateTestContext context{
        [this](std::string_view name) { return stub_classes.contains(name); }, workspace_classes, producers};
    const PreparedGlobals constructed = engine::annotations::expand_constructed_members(records, context);
    const PreparedGlobals enums = engine::annotations::expand_enum_assignments(constructed.get(), enum_makers);
    copied = constructed.is_copy() || enums.is_copy();
    return enums.get().size();
  }
};

void prepare(benchmark::State& state, const Scanned& input, const Preparation& prep) {
  bool copied = false;
  std::size_t out = 0;
  std::size_t allocations = 0;
  for (auto _ : state) {
    // Only the difference around the call is added up, which keeps allocations made by the
    // benchmark library out of the figure. It is divided by the iteration count below.
    const std::size_t before = bench::allocations();
    out = prep.run(input.records, input.classes, copied);
    allocations += bench::allocations() - before;
    benchmark::DoNotOptimize(out);
  }
  state.counters["files"] = static_cast<double>(input.files);
  state.counters["records"] = static_cast<double>(input.records.size());
  state.counters["records_out"] = static_cast<double>(out);
  state.counters["copied"] = copied ? 1 : 0;
  state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  // The flags turn the count into records per second and then invert it, giving time per record:
  // 10,000 records in 1 ms give 100 ns. The lower bound of 1 keeps an empty list from inverting a
  // zero rate.
  state.counters["ns/record"] = benchmark::Counter(static_cast<double>(std::max<std::size_t>(input.records.size(), 1)),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_PrepareAnnotationSet(benchmark::State& state) {
  const Scanned& s = annotation_set();
  Preparation prep;
  for (const ClassDeclaration& c : s.classes) prep.stub_classes.insert(c.name);
  prepare(state, s, prep);
}
BENCHMARK(BM_PrepareAnnotationSet)->Apply(repeated);

void BM_PrepareWorkspace(benchmark::State& state) {
  const Scanned& s = workspace();
  Preparation prep;
  // The annotation set supplies the stub classes here as well, so this benchmark triggers that
  // scan if it has not run yet.
  for (const ClassDeclaration& c : annotation_set().classes) prep.stub_classes.insert(c.name);
  for (const ClassDeclaration& c : s.classes) prep.workspace_classes.insert(c.name);
  prepare(state, s, prep);
}
BENCHMARK(BM_PrepareWorkspace)->Apply(repeated);

// `files` files of records shaped as the complete scan leaves them: plain members, members
// owned by a constructed-class local (templates), members receiving such a local, and an enum
// table made by a call. Every step changes the list.
Scanned changing_list(std::size_t files) {
  // Each file adds 20 plain members, 4 * (3 + 1 + 4) = 32 records around the locals and one enum
  // table, 53 in all; 500 files make 26,500 records.
  Scanned s;
  for (std::size_t f = 0; f < files; ++f) {
    const std::filesystem::path path = "Workspace/File" + std::to_string(f) + ".lua";
    auto rec = [&](std::string name, engine::annotations::GlobalKind kind) {
      ExternalGlobal g;
      g.name = std::move(name);
      g.kind = std::move(kind);
      g.source_path = path;
      // The start is derived from the current list size, so each record must be pushed before the
      // next is made. Record 3 spans 48 to 60 and record 4 starts at 64, so the ranges never
      // overlap, even across files.
      g.decl_start = static_cast<syntax::TextSize>(s.records.size() * 16);
      g.decl_end = g.decl_start + 12;
      g.edit_rare().doc = "Some documentation of the member.";
      return g;
    };
    const std::string mod = "Mod" + std::to_string(f);
    for (int i = 0; i < 20; ++i) s.records.push_back(rec(mod, gk::Field{{"db"}, "k" + std::to_string(i), vk::Number{"1"}}));
    for (int l = 0; l < 4; ++l) {
      const std::string label = "w" + std::to_string(l);
      for (int i = 0; i < 3; ++i) {
        ExternalGlobal t = rec("w", gk::Field{{}, "t" + std::to_string(i), vk::String{"\"x\""}});
        // All templates are named "w" and the label alone tells the four locals of a file apart.
        // The labels repeat in every file, where the source path makes the difference.
        t.edit_working().owner_label = label;
        s.records.push_back(std::move(t));
      }
      ExternalGlobal m = rec("w", gk::Method{{}, "Show", true});
      m.edit_working().owner_label = label;
      s.records.push_back(std::move(m));
      for (int r = 0; r < 4; ++r) {
        // `l * 4 + r` numbers the receivers from 0 to 15 within a file: l = 2 and r = 3 give
        // frame11.
        ExternalGlobal receiver = rec(mod, gk::Field{{"ui"}, "frame" + std::to_string(l * 4 + r), vk::Unknown{}});
        // This is the link between the two groups: the value equals the `owner_label` of the
        // templates whose members the receiver takes.
        receiver.edit_working().value_source_label = label;
        receiver.edit_rare().types.push_back(engine::annotations::AnnotationType::simple("Frame"));
        s.records.push_back(std::move(receiver));
      }
    }
    vk::FunctionCall call;
    call.callee = {"MakeEnum"};
    call.string_args = {"A", "B", "C", "D"};
    // Repeats the first entry of `string_args`; the two have to agree.
    call.first_string_arg = "A";
    s.records.push_back(rec(mod + "Kinds", gk::Value{call}));
    ++s.files;
  }
  return s;
}

void BM_PrepareChangingList(benchmark::State& state) {
  // Both lists are built on the first call, whichever size is asked for. With two sizes, a time
  // per record that rises from one to the other shows a cost growing faster than the list.
  static const Scanned small = changing_list(500);
  static const Scanned large = changing_list(1000);
  const Scanned& s = state.range(0) == 500 ? small : large;
  Preparation prep;
  prepare(state, s, prep);
}
BENCHMARK(BM_PrepareChangingList)->Arg(500)->Arg(1000)->Apply(repeated);

// The floor of any step that changes the list: one plain copy of it.
void BM_CopyChangingList(benchmark::State& state) {
  static const Scanned list = changing_list(500);
  for (auto _ : state) {
    // The copy dies at the end of the body, so both building and freeing it are timed.
    std::vector<ExternalGlobal> copy = list.records;
    benchmark::DoNotOptimize(copy);
  }
  state.counters["records"] = static_cast<double>(list.records.size());
}
BENCHMARK(BM_CopyChangingList)->Apply(repeated);

// The scan's last phase over `locals` function-body locals with two member templates each, every
// local received by 64 members (the per-key limit), as one file's list.
std::vector<ExternalGlobal> received_templates(std::size_t locals) {
  // Every local adds 2 templates and 64 receivers, so 500 locals make 33,000 records. They all
  // share the name "f", and only labels such as "f#1" keep them apart.
  std::vector<ExternalGlobal> list;
  const std::filesystem::path path = "Addon/Module.lua";
  for (std::size_t l = 0; l < locals; ++l) {
    const std::string label = "f#" + std::to_string(l + 1);
    for (const char* member : {"title", "icon"}) {
      ExternalGlobal t;
      t.name = "f";
      t.kind = gk::Field{{}, member, vk::String{"\"x\""}};
      t.edit_working().owner_label = label;
      t.source_path = path;
      list.push_back(std::move(t));
    }
    for (int r = 0; r < 64; ++r) {
      ExternalGlobal receiver;
      receiver.name = "Owner";
      receiver.kind = gk::Field{{"frames"}, "m" + std::to_string(l) + "_" + std::to_string(r), vk::Unknown{}};
      receiver.edit_working().value_source_label = label;
      receiver.source_path = path;
      list.push_back(std::move(receiver));
    }
  }
  return list;
}

void BM_TemplateRecordsPass(benchmark::State& state) {
  const std::vector<ExternalGlobal> input = received_templates(static_cast<std::size_t>(state.range(0)));
  // The scan state needs a tree, but the records come from `input`, so an empty source is enough.
  const syntax::SyntaxTree tree = syntax::parser::parse("");
  const engine::annotations::GlobalCreators creators;
  const std::optional<std::filesystem::path> path = std::filesystem::path("Addon/Module.lua");
  std::size_t out = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The pass rewrites `scan.globals`, so every iteration needs a new state and a new copy of the
    // input; both are made while the clock is paused.
    engine::annotations::ScanState scan(tree, tree.root(), path, false, creators);
    scan.globals = input;
    state.ResumeTiming();
    engine::annotations::run_template_records_pass(scan);
    out = scan.globals.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["records"] = static_cast<double>(input.size());
  state.counters["records_out"] = static_cast<double>(out);
}
BENCHMARK(BM_TemplateRecordsPass)->Arg(500)->Arg(1000)->Apply(repeated);

}  // namespace

BENCHMARK_MAIN();
