// Plug-in objects through the real interpreter: one run per file that calls find_locals and
// every member of every object it reaches, on generated add-on modules and a 10,000-line module
// (time, and the interpreter's bytes after the run), and find_locals alone on 100,000 locals.
//
// Run: cmake --build build-bench --target orvane_bench_plugin_objects, then
// build-bench/bench/orvane_bench_plugin_objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <variant>

#include "engine/analysis/ir/analysis_options.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "server/plugins/bridge/plugin_run.hpp"
#include "server/plugins/lua/host_state.hpp"
#include "server/plugins/sandbox/sandbox.hpp"
#include "support/addon_folder.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane;
namespace plugins = server::plugins;
namespace bridge = server::plugins::bridge;
using engine::analysis::FileAnalysis;

// The range helper adds both ends of a range to sum, so the bounds are read and not just the range
// object. Plain concatenation makes the run fail when a name or value_kind is nil, while type_name
// and nilable go through tostring because nil and booleans cannot be concatenated. init is tested
// first since a local may have no initialiser.
constexpr const char* kEveryMember = R"lua(return { code = 'BENCH', run = function(ctx)
  local sum = 0
  local function range(r) sum = sum + r.start + r['end'] end
  local _ = ctx.uri .. ctx.file_name
  for _, v in ipairs(ctx:find_locals()) do
    _ = v.name
    range(v.range)
    local init = v.init
    if init then
      _ = init.kind
      _ = init:receiver()
      _ = init:method()
      for _, f in ipairs(init:fields()) do _ = f.name .. f.value_kind range(f.range) end
      for _, a in ipairs(init:args()) do _ = a.kind range(a.range) end
    end
    for _, r in ipairs(v:field_reads()) do _ = r.field_name range(r.range) end
    for _, w in ipairs(v:field_writes()) do _ = w.field_name range(w.range) end
    for _, c in ipairs(v:method_calls()) do
      _ = c.method_name
      range(c.range)
      for _, a in ipairs(c:args()) do _ = a.kind range(a.range) end
    end
    for _, d in ipairs(v:method_defs()) do
      _ = d.method_name
      range(d.range)
      for _, p in ipairs(d:params()) do
        _ = p.name .. p.index .. tostring(p.type_name) .. tostring(p.nilable)
        for _, c in ipairs(p:comparisons()) do range(c.range) end
      end
    end
  end
  for _, e in ipairs(ctx:find_event_declarations()) do _ = e.type_name end
end })lua";

// Raising an error on an empty list turns a lookup that found nothing into a failed run, which
// run_once reports, so a fast but empty result is not mistaken for a good time.
constexpr const char* kFindLocals = R"lua(return { code = 'BENCH', run = function(ctx)
  local found = ctx:find_locals()
  if #found == 0 then error('no locals') end
end })lua";

// The snapshot is a view of file, so the two live in one heap object that stays in place while its
// owning pointer moves. The snapshot is declared last and so is destroyed before the file it looks
// at.
struct Analysed {
  std::size_t lines = 0;
  FileAnalysis file;
  std::shared_ptr<const plugins::query::PluginSnapshot> snapshot;
};

std::unique_ptr<Analysed> analyse(const std::string& text) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  auto store = std::make_shared<const engine::analysis::model::PreResolvedGlobals>();
  auto analysed = std::make_unique<Analysed>();
  // Counts line feeds, so a last line without one is left out: "a\nb" counts as 1.
  for (const char c : text) analysed->lines += c == '\n';
  analysed->file = engine::analysis::pipeline::analyze_file(tree, store, engine::analysis::ir::AnalysisOptions{});
  // The snapshot has to be made after file is assigned and from its final place in the heap
  // object. A view of a local FileAnalysis would dangle once this function returns.
  analysed->snapshot = std::make_shared<const plugins::query::PluginSnapshot>(analysed->file, nullptr);
  return analysed;
}

// Analyses a module on first use and keeps it, as the library may call a benchmark function
// several times while it settles the iteration count. The index must be 0 to 7, the slots of the
// array, which matches the DenseRange of the benchmark.
const Analysed& corpus_module(std::size_t index) {
  static std::unique_ptr<Analysed> files[8];
  if (!files[index]) {
    bench::AddonFolderShape shape;
    shape.cross_file = true;
    files[index] = analyse(bench::addon_module_text(shape, index));
  }
  return *files[index];
}

const Analysed& large_module() {
  static const std::unique_ptr<Analysed> file = [] {
    bench::AddonFolderShape shape;
    shape.cross_file = true;
    // Equal lower and upper bounds pin the length, where the default shape leaves it to the
    // generator.
    shape.min_lines = 10'000;
    shape.max_lines = 10'000;
    return analyse(bench::addon_module_text(shape, 7));
  }();
  return *file;
}

const Analysed& many_locals() {
  static const std::unique_ptr<Analysed> file = [] {
    std::string text;
    // Writes lines such as "local v7 = 7". The text is only parsed and analysed, so Lua's own
    // limit of 200 locals in a function does not apply to it.
    for (int i = 0; i < 100'000; ++i) text += "local v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    return analyse(text);
  }();
  return *file;
}

// The reference to the run function is declared after the sandbox, so it is released first, while
// the interpreter it belongs to still exists.
struct LoadedBenchPlugin {
  std::unique_ptr<plugins::Sandbox> sandbox;
  plugins::LuaRef run;
};

// Only a failed creation gives a null sandbox, which callers test for. A plug-in that fails to
// load still returns a sandbox with an empty run, but the state is then marked as skipped and the
// benchmark loop makes no pass, so that run is not called.
LoadedBenchPlugin load(const char* text, benchmark::State& state) {
  auto created = plugins::Sandbox::create();
  if (!created.ok()) {
    state.SkipWithError(created.failure().message.c_str());
    return {};
  }
  LoadedBenchPlugin plugin{std::move(created).value(), {}};
  plugins::LoadOutcome outcome = plugin.sandbox->load_plugin(text, "bench.lua");
  if (auto* loaded = std::get_if<plugins::Loaded>(&outcome)) {
    plugin.run = std::move(loaded->run);
  } else {
    state.SkipWithError("the benchmark plug-in did not load");
  }
  return plugin;
}

// One run as the runner makes it: a new run over the shared snapshot, taken right after.
bool run_once(LoadedBenchPlugin& plugin, const Analysed& file, benchmark::State& state) {
  auto run = std::make_shared<bridge::PluginRun>(
      bridge::PluginRunState{"file:///bench.lua", "bench.lua", "BENCH", {}, file.snapshot, 0});
  // The result holds a message when the script failed. The run's output is taken and dropped
  // before that is checked, so the same steps are timed either way.
  const auto failure = plugin.sandbox->run(plugin.run, run);
  (void)run->take();
  if (failure) {
    state.SkipWithError(failure->substr(0, 200).c_str());
    return false;
  }
  return true;
}

// Loading happens once before the loop, so the iterations time runs on one interpreter that is
// already in use. The memory counter is read after the last of them and shows what many runs leave
// behind, not the peak within a run.
void run_every_member(benchmark::State& state, const Analysed& file) {
  LoadedBenchPlugin plugin = load(kEveryMember, state);
  if (!plugin.sandbox) return;
  for (auto _ : state) {
    if (!run_once(plugin, file, state)) return;
  }
  state.counters["lines"] = static_cast<double>(file.lines);
  state.counters["lua_KB_after"] =
      static_cast<double>(plugins::host_state(plugin.sandbox->state()).in_use) / 1024.0;
}

void BM_EveryMemberCorpusModule(benchmark::State& state) {
  run_every_member(state, corpus_module(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_EveryMemberCorpusModule)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

void BM_EveryMemberLargeModule(benchmark::State& state) { run_every_member(state, large_module()); }
BENCHMARK(BM_EveryMemberLargeModule)->Unit(benchmark::kMillisecond);

void BM_FindLocals100kThroughLua(benchmark::State& state) {
  const Analysed& file = many_locals();
  LoadedBenchPlugin plugin = load(kFindLocals, state);
  if (!plugin.sandbox) return;
  for (auto _ : state) {
    if (!run_once(plugin, file, state)) return;
  }
  state.counters["lua_KB_after"] =
      static_cast<double>(plugins::host_state(plugin.sandbox->state()).in_use) / 1024.0;
}
BENCHMARK(BM_FindLocals100kThroughLua)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
