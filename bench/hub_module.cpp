// A large module inside its workspace: the generated 200-module add-on with cross-file use and
// one 9,000-line hub module that most modules read and that reads most modules, against the game
// API's packed stubs. Measures the hub's analysis alone (the stub store only, as `evaluate
// --with-stubs` runs it) and inside the workspace (the server's analysis of the open document over
// the workspace layer), cold and warm, with the on-demand analyses of other files it caused; and,
// in an in-process server, the time from an edit of the open hub to its analysed diagnostics.
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default 200), ORVANE_BENCH_HUB_LINES the hub's
// length (default 9000), ORVANE_BENCH_HUB_EDITS the number of timed edits (default 40).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"
#include "server/lsp/main_loop/start_up.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "server/lsp/transport/connection.hpp"
#include "server/lsp/uri.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/percentile.hpp"
#include "support/process_allocator.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
namespace lsp = server::lsp;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The add-on with its hub, written once for the binary.
struct HubAddon {
  fs::path root;
  bench::AddonFolder folder;
  std::string hub_text;

  HubAddon() {
    root = fs::temp_directory_path() / ("orvane_bench_hub_module_" + std::to_string(::getpid()));
    bench::AddonFolderShape shape;
    shape.modules = bench::addon_module_count();
    shape.cross_file = true;
    shape.hub_lines = static_cast<int>(bench::module_count_from_env("ORVANE_BENCH_HUB_LINES", 9000));
    folder = bench::write_addon_folder(root, shape);
    hub_text = read_text(folder.hub);
  }
  ~HubAddon() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

HubAddon& addon() {
  static HubAddon made;
  return made;
}

std::uint64_t on_demand_count(const engine::analysis::StoreRef& store) {
  return engine::analysis::deferred::deferred_state_of(*store)->file_analysis_count();
}

// The hub analysed with the stub store alone, no workspace and no path: what `evaluate
// --with-stubs` measures. Best of the runs.
void BM_HubAlone(benchmark::State& state) {
  std::string error;
  const auto stubs = bench::load_packed_stubs(error);
  if (!stubs) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto analyzer = lsp::make_pipeline_analyzer();
  const std::string& text = addon().hub_text;
  double best = 1e300;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto analysis = analyzer->analyze(fs::path(), text, nullptr, stubs->globals, lsp::AnalysisPlugins{});
    best = std::min(best, ms_since(start));
    benchmark::DoNotOptimize(analysis);
  }
  state.counters["best_ms"] = best;
  state.counters["hub_lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(BM_HubAlone)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hub as the server analyses its open document: the workspace layer after start-up's index
// steps, the configuration, the hub's path. The first analysis is cold (every fact of other files
// is harvested on demand); the later ones are warm, as after an edit that changed no declaration.
// Target: warm at most three times BM_HubAlone's best.
void BM_HubInWorkspace(benchmark::State& state) {
  auto& hub = addon();
  std::unique_ptr<lsp::ServerState> server;
  try {
    server = bench::start_indexed_state(hub.root, bench::packed_stub_provider());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const auto analyzer = lsp::make_pipeline_analyzer();
  const auto store = server->workspace_globals;
  const auto analyse = [&] {
    return analyzer->analyze(hub.folder.hub, hub.hub_text, server->config.get(), store, server->plugin_codes());
  };
  const std::uint64_t before = on_demand_count(store);
  auto start = Clock::now();
  (void)analyse();
  const double cold_ms = ms_since(start);
  const std::uint64_t cold_on_demand = on_demand_count(store) - before;
  double best = 1e300;
  std::uint64_t warm_on_demand = 0;
  for (auto _ : state) {
    const std::uint64_t at = on_demand_count(store);
    start = Clock::now();
    auto analysis = analyse();
    best = std::min(best, ms_since(start));
    warm_on_demand += on_demand_count(store) - at;
    benchmark::DoNotOptimize(analysis);
  }
  // An edit of a function body, its text in the editor's open texts as the server keeps it:
  // the analysis that follows it.
  std::string edited = hub.hub_text;
  const std::size_t digit = edited.find("and value > 0 then") + 12;
  double edited_best = 1e300;
  std::uint64_t edited_on_demand = 0;
  for (int i = 1; i <= 5; ++i) {
    edited[digit] = static_cast<char>('0' + i);
    {
      std::unique_lock lock(server->open_texts->mutex);
      server->open_texts->texts[hub.folder.hub.string()] = edited;
    }
    const std::uint64_t at = on_demand_count(store);
    start = Clock::now();
    auto analysis = analyzer->analyze(hub.folder.hub, edited, server->config.get(), store, server->plugin_codes());
    edited_best = std::min(edited_best, ms_since(start));
    edited_on_demand += on_demand_count(store) - at;
    benchmark::DoNotOptimize(analysis);
  }
  state.counters["edited_best_ms"] = edited_best;
  state.counters["edited_on_demand_files"] = static_cast<double>(edited_on_demand) / 5;
  state.counters["cold_ms"] = cold_ms;
  state.counters["cold_on_demand_files"] = static_cast<double>(cold_on_demand);
  state.counters["warm_best_ms"] = best;
  state.counters["warm_on_demand_files"] = static_cast<double>(warm_on_demand) / static_cast<double>(state.iterations());
  state.counters["workspace_files"] = static_cast<double>(hub.folder.lua_files.size());
}
BENCHMARK(BM_HubInWorkspace)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// An in-process server (pushed diagnostics, the default 400 ms debounce) with the hub open: each
// edit changes a number inside a function body, so the file stays clean and no declaration
// changes, and the time runs from its didChange to the analysed list. The list republished at
// once, shifted, comes first and is skipped. Target: p99 at most 150 ms beyond the debounce.
void BM_HubEditToPublish(benchmark::State& state) {
  if (const auto missing = bench::packed_stubs_missing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  auto& hub = addon();
  auto [server_end, client] = lsp::transport::memory_transport();
  lsp::StartOptions options;
  options.services.stubs = workspace::make_packed_stub_provider(bench::packed_stubs_dir());
  const auto debounce = options.loop.debounce;
  std::thread server([io = std::move(server_end), options = std::move(options)]() mutable {
    (void)lsp::serve_connection(std::move(io), std::move(options));
  });
  const std::string uri = *lsp::path_to_file_uri(hub.folder.hub.string());
  const auto deadline = Clock::now() + 600s;
  const auto next_publish = [&]() -> std::optional<lsp::Json> {
    while (auto message = client.receiver.recv_until(deadline)) {
      auto* note = std::get_if<lsp::Notification>(&*message);
      if (note && note->method == "textDocument/publishDiagnostics" && note->params.value("uri", "") == uri) {
        return note->params["diagnostics"];
      }
    }
    return std::nullopt;
  };
  client.sender.send(lsp::Request{lsp::RequestId(1), "initialize",
                                  {{"processId", nullptr},
                                   {"rootUri", *lsp::path_to_file_uri(hub.root.string())},
                                   {"capabilities", lsp::Json::object()}}});
  client.sender.send(lsp::Notification{"initialized", lsp::Json::object()});
  const auto opened = Clock::now();
  client.sender.send(lsp::Notification{
      "textDocument/didOpen",
      {{"textDocument", {{"uri", uri}, {"languageId", "lua"}, {"version", 1}, {"text", hub.hub_text}}}}});
  const bool first = next_publish().has_value();
  const double first_publish_ms = ms_since(opened);
  // The line of the first hub entry's body test, `if settings.enabled and value > 0 then`.
  const std::string marker = "if settings.enabled and value > 0 then";
  const std::size_t at = hub.hub_text.find(marker);
  std::size_t line = 0;
  for (std::size_t i = 0; i < at; ++i) line += hub.hub_text[i] == '\n';
  const auto column = static_cast<int>(at - hub.hub_text.rfind('\n', at) - 1 + marker.size() - 6);
  const auto edits = static_cast<int>(bench::module_count_from_env("ORVANE_BENCH_HUB_EDITS", 40));
  std::vector<double> latencies;
  bool ok = first && at != std::string::npos;
  for (auto _ : state) {
    for (int i = 0; ok && i < edits; ++i) {
      const lsp::Json range = {{"start", {{"line", line}, {"character", column}}},
                               {"end", {{"line", line}, {"character", column + 1}}}};
      const auto sent = Clock::now();
      client.sender.send(lsp::Notification{
          "textDocument/didChange",
          {{"textDocument", {{"uri", uri}, {"version", i + 2}}},
           {"contentChanges", lsp::Json::array({{{"range", range}, {"text", std::to_string((i + 1) % 10)}}})}}});
      ok = next_publish().has_value() && next_publish().has_value();
      latencies.push_back(ms_since(sent) - static_cast<double>(debounce.count()));
    }
  }
  client.sender.send(lsp::Request{lsp::RequestId(2), "shutdown", nullptr});
  client.sender.send(lsp::Notification{"exit", nullptr});
  client.sender.reset();
  server.join();
  if (!ok) {
    state.SkipWithError("the server did not publish the hub's diagnostics");
    return;
  }
  state.counters["first_publish_ms"] = first_publish_ms;
  state.counters["p50_beyond_debounce_ms"] = bench::percentile(latencies, 0.5);
  state.counters["p99_beyond_debounce_ms"] = bench::percentile(latencies, 0.99);
  state.counters["max_beyond_debounce_ms"] = bench::percentile(latencies, 1.0);
}
BENCHMARK(BM_HubEditToPublish)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::use_process_allocator();
  // As every analysing command does: files read the facts other workspace files write.
  engine::analysis::deferred::install_cross_file_resolution();
  return bench::run_benchmarks_on_eight_threads(argc, argv);
}
