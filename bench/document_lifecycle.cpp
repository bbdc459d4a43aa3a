// The document lifecycle on a generated 500-file add-on with cross-file use against the packed
// stubs, warm: a whole-workspace rescan with ten open documents republished, a dirty batch of
// four, a pull of a closed file (read, parse, analysis) and a `workspace/diagnostic` answer
// from the warm cache (which analyses nothing).
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default here 500).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/handlers/workspace_diagnostic.hpp"
#include "server/lsp/main_loop/loop_context.hpp"
#include "server/lsp/main_loop/reanalysis_phase.hpp"
#include "server/lsp/main_loop/workspace_rescan.hpp"
#include "server/lsp/main_loop/workspace_tables.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
using namespace orvane::server::lsp;
using Clock = std::chrono::steady_clock;

// Steady clock time in fractional milliseconds, so a step shorter than one millisecond still
// shows.
double lifecycle_ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads in binary mode, so line endings reach the analyser as they are on disk. A file that cannot
// be opened gives an empty string, the same as an empty file.
std::string lifecycle_read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The add-on, a server state indexed on it, ten open analysed documents and a warm cache of
// every other file's diagnostics; built once.
struct LifecycleWorld {
  std::unique_ptr<bench::CrossFileAddon> addon;
  std::unique_ptr<ServerState> state;
  Connection connection;
  platform::Receiver<Message> outgoing;
  ClientFlags flags;
  // Declared after the connection, the state and the flags it is built from, so it is destroyed
  // before them.
  std::unique_ptr<LoopContext> ctx;
  std::vector<std::string> open_keys;
  std::string closed_uri;
  double setup_index_ms = 0;

  LifecycleWorld() {
    // Read once, when the world is built. Text that does not start with a number makes `strtoull`
    // return 0, not the default of 500.
    const char* files = std::getenv("ORVANE_BENCH_ADDON_FILES");
    addon = std::make_unique<bench::CrossFileAddon>("document_lifecycle",
                                                     files ? std::strtoull(files, nullptr, 10) : 500);
    // The clock starts after the add-on has been generated, so the reported start-up time covers
    // indexing alone.
    auto start = Clock::now();
    state = bench::start_indexed_state(addon->folder.root, bench::packed_stub_provider());
    setup_index_ms = lifecycle_ms_since(start);
    auto [tx, rx] = platform::channel<Message>();
    connection.sender = std::move(tx);
    outgoing = std::move(rx);
    ctx.reset(new LoopContext{.connection = connection, .state = *state, .flags = flags});
    const auto& lua = addon->folder.lua_files;
    // The first ten files become open documents, and the warm cache below starts at index 10, so
    // no file is in both sets. A smaller add-on simply opens fewer.
    for (std::size_t i = 0; i < 10 && i < lua.size(); ++i) {
      const std::string key = *path_to_file_uri(lua[i].string());
      OpenDocument& doc = ctx->open_documents[key];
      doc.text = lifecycle_read(lua[i]);
      doc.language_id = "lua";
      // The document is stamped with the generation whose config and globals its analysis uses on
      // the next line.
      doc.generation = state->generation;
      doc.analysis = state->services.analyzer->analyze(lua[i], doc.text, state->config.get(),
                                                       state->workspace_globals, state->main_loop_plugins());
      open_keys.push_back(key);
    }
    WarmFileResults warm;
    for (std::size_t i = 10; i < lua.size(); ++i) {
      const std::string uri = *path_to_file_uri(lua[i].string());
      // Closed files are read from disk and diagnosed one by one. A file without a result is
      // stored with an empty array, so every closed file still has an entry in the cache.
      auto list = text_diagnostics_guarded(*state, uri, lifecycle_read(lua[i]));
      warm.emplace_back(uri, StoredDiagnostics(list.value_or(Json::array())));
    }
    // The results and their generation are set together, since the generation number tells which
    // state the results were computed for.
    state->warm_results = std::move(warm);
    state->warm_generation = state->generation;
    // The middle file stands for a closed one. With 500 Lua files it is index 250; from 20 files
    // upward the index is at least 10 and so lies past the open documents.
    closed_uri = *path_to_file_uri(lua[lua.size() / 2].string());
  }
  // What the handlers sent, dropped between runs.
  std::size_t drain() {
    std::size_t n = 0;
    while (outgoing.try_recv()) ++n;
    return n;
  }
};

// Built on the first call, which each benchmark makes before its timed loop. All of them share
// this one world, so what one benchmark changes is what the next one starts from.
LifecycleWorld& lifecycle_world() {
  static LifecycleWorld world;
  return world;
}

void BM_RescanAndPublishTenOpen(benchmark::State& state) {
  LifecycleWorld& w = lifecycle_world();
  std::size_t sent = 0;
  for (auto _ : state) {
    rescan_workspace_and_publish(*w.ctx, std::nullopt, {});
    // Emptying the queue is not part of a rescan, so the timer is paused. It also makes `sent` the
    // message count of the last run, not a sum over the runs.
    state.PauseTiming();
    sent = w.drain();
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(w.addon->folder.lua_files.size());
  state.counters["lines"] = static_cast<double>(w.addon->folder.lua_lines);
  state.counters["messages"] = static_cast<double>(sent);
  state.counters["start_up_index_ms"] = w.setup_index_ms;
}
BENCHMARK(BM_RescanAndPublishTenOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// Where a rescan's time goes: its steps run one by one on the same state.
void BM_RescanSteps(benchmark::State& state) {
  LifecycleWorld& w = lifecycle_world();
  ServerState& s = *w.state;
  // Each value is overwritten on every iteration, so the counters show the last run and not a
  // mean.
  double collect_ms = 0, config_ms = 0, index_ms = 0, globals_ms = 0, analyses_ms = 0, publish_ms = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    // The order matters: the config load reads the new scan, the index build reads both the scan
    // and the config, and the analyses read the config and the rebuilt globals.
    s.scan = s.services.indexer->collect_workspace_files(s.roots);
    collect_ms = lifecycle_ms_since(start);
    start = Clock::now();
    engine::config::ConfigSet fresh;
    // The set still in use seeds the fresh one before the assignment below replaces it.
    fresh.seed_last_good_from(*s.shared_config_set());
    s.config = s.services.config_loader->load_into(s.scan, std::move(fresh));
    config_ms = lifecycle_ms_since(start);
    start = Clock::now();
    auto index = s.services.indexer->build_workspace_index(
        s.scan, s.config.get(), workspace::IndexBuildInputs{&s.stub_index, &s.global_creators, s.open_texts});
    adopt_workspace_index(s, std::move(index));
    index_ms = lifecycle_ms_since(start);
    start = Clock::now();
    s.rebuild_workspace_globals();
    globals_ms = lifecycle_ms_since(start);
    start = Clock::now();
    for (const auto& key : w.open_keys) {
      OpenDocument& doc = w.ctx->open_documents[key];
      doc.analysis = s.services.analyzer->analyze(*document_path(key), doc.text, s.config.get(), s.workspace_globals,
                                                  s.main_loop_plugins());
      // These diagnostics came from the previous analysis. Dropping them keeps the publish step
      // from reusing them.
      doc.cached_diagnostics.reset();
    }
    analyses_ms = lifecycle_ms_since(start);
    start = Clock::now();
    // A loop of its own, so that publishing is timed apart from the analyses.
    for (const auto& key : w.open_keys) publish_diagnostics(*w.ctx, key, w.ctx->open_documents[key]);
    publish_ms = lifecycle_ms_since(start);
    state.PauseTiming();
    w.drain();
    state.ResumeTiming();
  }
  state.counters["collect_ms"] = collect_ms;
  state.counters["config_ms"] = config_ms;
  state.counters["index_build_and_adopt_ms"] = index_ms;
  state.counters["globals_ms"] = globals_ms;
  state.counters["ten_analyses_ms"] = analyses_ms;
  state.counters["ten_publishes_ms"] = publish_ms;
}
BENCHMARK(BM_RescanSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DirtyBatchOfFour(benchmark::State& state) {
  LifecycleWorld& w = lifecycle_world();
  // Needs at least four open documents, hence an add-on of at least four Lua files.
  const std::vector<std::string> keys(w.open_keys.begin(), w.open_keys.begin() + 4);
  bool whole = false;
  for (auto _ : state) {
    state.PauseTiming();
    // All four are marked again before each run, so every iteration starts from the same dirty
    // batch.
    for (const auto& key : keys) w.ctx->open_documents[key].dirty = true;
    state.ResumeTiming();
    whole = analyze_dirty_batch(*w.ctx, keys);
  }
  w.drain();
  state.counters["batch_taken"] = whole ? 1 : 0;
}
BENCHMARK(BM_DirtyBatchOfFour)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PullOfClosedFile(benchmark::State& state) {
  LifecycleWorld& w = lifecycle_world();
  std::size_t items = 0;
  for (auto _ : state) {
    Json answer = document_diagnostic(w.closed_uri, *w.ctx);
    // An answer without `items` counts as zero.
    items = answer.value("items", Json::array()).size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_PullOfClosedFile)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WorkspaceDiagnosticAnswer(benchmark::State& state) {
  // The rescan benchmarks work on the same state, so its generation may have moved on since the
  // cache was filled.
  LifecycleWorld& w = lifecycle_world();
  // The cache belongs to the current generation, so nothing is deferred or analysed.
  w.state->warm_generation = w.state->generation;
  std::size_t reports = 0;
  for (auto _ : state) {
    Json answer = workspace_diagnostic(*w.ctx);
    reports = answer["items"].size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["reports"] = static_cast<double>(reports);
}
BENCHMARK(BM_WorkspaceDiagnosticAnswer)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_benchmarks_on_eight_threads(argc, argv); }
