// The server's resident memory per workspace file: an in-process server started on the
// generated workspace, measured after start-up and its first full warm, minus the same server
// started on an empty workspace. Each server runs in a child process of its own so neither
// sees the other's heap.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"
#include "platform/channel.hpp"
#include "platform/memory_hooks.hpp"
#include "support/process_allocator.hpp"
#include "support/settled_rss.hpp"
#include "server/lsp/main_loop/start_up.hpp"
#include "server/lsp/main_loop/warm_up.hpp"
#include "server/lsp/transport/connection.hpp"
#include "server/lsp/uri.hpp"
#include "server/lsp/worker_pool.hpp"
#include "support/allocation_counter.hpp"
#include "support/in_child.hpp"
#include "support/indexed_workspace.hpp"
#include "support/peak_rss.hpp"


namespace {

using namespace orvane;
namespace lsp = server::lsp;
using namespace std::chrono_literals;

constexpr std::string_view kWarmProgressTitle = "orvane_ls: Checking diagnostics";

struct Measured {
  std::size_t rss_kib = 0;
  // The bytes held by live allocations through operator new, at the same moment.
  std::ptrdiff_t live_bytes = 0;
  bool warmed = false;
};

// Starts a server on `root` over an in-memory connection, waits for start-up and, with
// `expect_warm`, for the end of the first warm's progress (the client takes diagnostic
// refreshes only then, so no warm runs otherwise); after one more round trip through the
// loop and a pause for the allocator's delayed purge, reads the resident set.
std::optional<Measured> measure_server(const std::filesystem::path& root, bool expect_warm) {
  auto [server_end, client] = lsp::transport::memory_transport();
  std::thread server([io = std::move(server_end)]() mutable { (void)lsp::serve_connection(std::move(io)); });
  server.detach();
  const lsp::Json capabilities = {{"window", {{"workDoneProgress", true}}},
                                  {"workspace", {{"diagnostics", {{"refreshSupport", expect_warm}}}}}};
  client.sender.send(lsp::Request{lsp::RequestId(1), "initialize",
                                  {{"processId", nullptr},
                                   {"rootUri", *lsp::path_to_file_uri(root.string())},
                                   {"capabilities", capabilities}}});
  std::optional<lsp::Json> warm_token;
  bool initialized = false;
  bool warmed = false;
  bool loop_answered = false;
  const auto deadline = std::chrono::steady_clock::now() + 300s;
  while (!(initialized && loop_answered && (warmed || !expect_warm))) {
    auto message = client.receiver.recv_until(deadline);
    if (!message) return std::nullopt;
    if (auto* response = std::get_if<lsp::Response>(&*message); response && response->id) {
      if (*response->id == lsp::RequestId(1)) {
        initialized = true;
        client.sender.send(lsp::Notification{"initialized", lsp::Json::object()});
        // Answered once the loop has handled everything before it, start-up included.
        client.sender.send(lsp::Request{lsp::RequestId(2), "textDocument/diagnostic", lsp::Json::object()});
      } else if (*response->id == lsp::RequestId(2)) {
        loop_answered = true;
      }
    } else if (auto* note = std::get_if<lsp::Notification>(&*message); note && note->method == "$/progress") {
      const lsp::Json& value = note->params["value"];
      if (value.value("kind", "") == "begin" && value.value("title", "") == kWarmProgressTitle) {
        warm_token = note->params["token"];
      } else if (warm_token && value.value("kind", "") == "end" && note->params["token"] == *warm_token) {
        warmed = true;
      }
    }
  }
  const std::optional<std::size_t> rss = bench::settled_rss_kib(client, lsp::RequestId(3), deadline);
  if (!rss) return std::nullopt;
  return Measured{*rss, bench::live_bytes(), warmed};
}

// `measure_server` in a child process of its own.
std::optional<Measured> server_in_child(const std::filesystem::path& root, bool expect_warm) {
  return bench::measure_in_child<Measured>([&] { return measure_server(root, expect_warm); });
}

void BM_ServerRssPerFile(benchmark::State& state) {
  const bench::GeneratedWorkspace workspace("index_memory");
  const auto empty = std::filesystem::temp_directory_path() / ("orvane_bench_empty_" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  std::optional<Measured> base;
  std::optional<Measured> started;
  std::optional<Measured> full;
  for (auto _ : state) {
    base = server_in_child(empty, false);
    started = server_in_child(workspace.root, false);
    full = server_in_child(workspace.root, true);
  }
  std::error_code ec;
  std::filesystem::remove_all(empty, ec);
  if (!base || !started || !full) {
    state.SkipWithError("a server did not start, warm or report");
    return;
  }
  if (!full->warmed) state.SkipWithError("the first warm did not finish");
  const auto files = static_cast<double>(workspace.folder.lua_files.size());
  const double grown = static_cast<double>(full->rss_kib) - static_cast<double>(base->rss_kib);
  state.counters["files"] = files;
  state.counters["empty_rss_mib"] = static_cast<double>(base->rss_kib) / 1024.0;
  state.counters["full_rss_mib"] = static_cast<double>(full->rss_kib) / 1024.0;
  // Start-up alone, without the warm: how much of the growth the index and globals hold.
  state.counters["start_up_kib_per_file"] =
      (static_cast<double>(started->rss_kib) - static_cast<double>(base->rss_kib)) / files;
  state.counters["kib_per_file"] = grown / files;
  // The live heap beside the resident set: what the structures hold, without the allocator's slack.
  state.counters["start_up_live_kib_per_file"] =
      static_cast<double>(started->live_bytes - base->live_bytes) / 1024.0 / files;
  state.counters["live_kib_per_file"] = static_cast<double>(full->live_bytes - base->live_bytes) / 1024.0 / files;
}
BENCHMARK(BM_ServerRssPerFile)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Start-up's steps taken one by one on a server state, the resident set read after each.
enum Step : std::size_t { kFresh, kCollect, kIndex, kAdopt, kGlobals, kWarm, kCrossfile, kSteps };
constexpr std::array<const char*, kSteps> kStepNames = {"fresh",   "collect", "index",    "adopt",
                                                       "globals", "warm",    "crossfile"};

struct StepFigures {
  std::array<std::size_t, kSteps> rss_kib{};
  std::array<std::ptrdiff_t, kSteps> live_bytes{};
  // What the workspace store's cross-file cache holds at the end: the live bytes its release frees.
  std::ptrdiff_t cross_file_cache_bytes = 0;
  // And what it is made of.
  engine::analysis::deferred::DeferredState::Census cross_file_cache;
  bool warmed = false;
};

std::size_t settled_rss_kib() {
  lsp::release_worker_memory();
  std::this_thread::sleep_for(1s);
  if (const auto* hooks = platform::memory_hooks(); hooks && hooks->collect_memory) hooks->collect_memory();
  return bench::rss_kib();
}

std::optional<StepFigures> measure_steps(const std::filesystem::path& root) {
  StepFigures out;
  // Start-up installs the cross-file resolution; without it the warm's analyses never fill the
  // store's cross-file cache and the warm step reads far below the server's.
  engine::analysis::deferred::install_cross_file_resolution();
  auto state = bench::fresh_state(root);
  out.rss_kib[kFresh] = settled_rss_kib();
  out.live_bytes[kFresh] = bench::live_bytes();
  bench::collect_and_configure(*state);
  out.rss_kib[kCollect] = settled_rss_kib();
  out.live_bytes[kCollect] = bench::live_bytes();
  auto index = state->services.indexer->build_workspace_index(
      state->scan, state->config.get(),
      lsp::IndexBuildInputs{&state->stub_index, &state->global_creators, state->open_texts});
  out.rss_kib[kIndex] = settled_rss_kib();
  out.live_bytes[kIndex] = bench::live_bytes();
  lsp::adopt_workspace_index(*state, std::move(index));
  out.rss_kib[kAdopt] = settled_rss_kib();
  out.live_bytes[kAdopt] = bench::live_bytes();
  state->workspace_globals = state->stub_store;
  state->rebuild_workspace_globals();
  out.rss_kib[kGlobals] = settled_rss_kib();
  out.live_bytes[kGlobals] = bench::live_bytes();
  if (state->services.warm_runner) {
    lsp::WarmSnapshot snapshot = lsp::snapshot_for_warm(*state, std::nullopt);
    snapshot.startup_warm = true;
    lsp::WarmResult result = state->services.warm_runner->run(snapshot);
    lsp::release_worker_memory();
    if (result.results) {
      state->warm_results = std::move(result.results);
      out.warmed = true;
    }
    if (result.crossfile.has_value()) state->services.upkeep->apply_warm_crossfile(*state, std::move(result.crossfile));
  }
  out.rss_kib[kWarm] = settled_rss_kib();
  out.live_bytes[kWarm] = bench::live_bytes();
  // The cross-file check the loop starts once the warm's references are in.
  if (state->crossfile_wanted) {
    auto [results, received] = platform::channel<lsp::CrossFileResult>();
    auto [wake, woken] = platform::channel<std::monostate>();
    state->services.upkeep->spawn_crossfile_check(*state, results, wake);
    if (auto result = received.recv()) state->services.upkeep->apply_crossfile_result(*state, std::move(*result));
  }
  out.rss_kib[kCrossfile] = settled_rss_kib();
  out.live_bytes[kCrossfile] = bench::live_bytes();
  if (state->workspace_globals) {
    out.cross_file_cache = engine::analysis::deferred::deferred_state_of(*state->workspace_globals)->census();
    const std::ptrdiff_t held = bench::live_bytes();
    // Measured last: the store is not used again.
    const_cast<lsp::PreResolvedGlobals&>(*state->workspace_globals).deferred_state.adopt(nullptr);
    out.cross_file_cache_bytes = held - bench::live_bytes();
  }
  return out;
}

// Where the growth per file comes from: after each step, its growth over the step before.
void BM_ServerRssByStep(benchmark::State& state) {
  const bench::GeneratedWorkspace workspace("index_memory_steps");
  std::optional<StepFigures> figures;
  for (auto _ : state) figures = bench::measure_in_child<StepFigures>([&] { return measure_steps(workspace.root); });
  if (!figures) {
    state.SkipWithError("the steps did not finish");
    return;
  }
  if (!figures->warmed) state.SkipWithError("the warm did not finish");
  const auto files = static_cast<double>(workspace.folder.lua_files.size());
  state.counters["files"] = files;
  for (std::size_t step = kCollect; step < kSteps; ++step) {
    const double grown =
        static_cast<double>(figures->rss_kib[step]) - static_cast<double>(figures->rss_kib[step - 1]);
    state.counters[std::string(kStepNames[step]) + "_kib_per_file"] = grown / files;
    state.counters[std::string(kStepNames[step]) + "_live_kib_per_file"] =
        static_cast<double>(figures->live_bytes[step] - figures->live_bytes[step - 1]) / 1024.0 / files;
  }
  state.counters["cross_file_cache_live_kib_per_file"] =
      static_cast<double>(figures->cross_file_cache_bytes) / 1024.0 / files;
  const auto& cache = figures->cross_file_cache;
  state.counters["cache_entries"] = static_cast<double>(cache.entries);
  state.counters["cache_dependencies_per_entry"] =
      cache.entries == 0 ? 0.0 : static_cast<double>(cache.dependency_ids) / static_cast<double>(cache.entries);
  state.counters["cache_file_harvests"] = static_cast<double>(cache.file_harvests);
  state.counters["cache_file_key_lists"] = static_cast<double>(cache.file_key_lists);
  state.counters["total_kib_per_file"] =
      (static_cast<double>(figures->rss_kib[kSteps - 1]) - static_cast<double>(figures->rss_kib[kFresh])) / files;
}
BENCHMARK(BM_ServerRssByStep)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::use_process_allocator();
  return bench::run_benchmarks_on_eight_threads(argc, argv);
}
