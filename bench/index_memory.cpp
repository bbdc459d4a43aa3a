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
#include "server/lsp/main_loop/start_up.hpp"
#include "server/lsp/main_loop/warm_up.hpp"
#include "server/lsp/transport/connection.hpp"
#include "server/lsp/uri.hpp"
#include "support/allocation_counter.hpp"
#include "support/in_child.hpp"
#include "support/indexed_workspace.hpp"
#include "support/peak_rss.hpp"
#include "support/process_allocator.hpp"
#include "support/settled_rss.hpp"
#include "workspace/background/warm_pool.hpp"
#include "workspace/worker_pool.hpp"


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
                                  {"workspace", {{"diagnostics", {{"refreshSupport", expect_warm}}}}},
                                  {"textDocument", {{"diagnostic", lsp::Json::object()}}}};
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
  workspace::release_worker_memory();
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
      workspace::IndexBuildInputs{&state->stub_index, &state->global_creators, state->open_texts});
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
    if (result.results) {
      state->warm_results = std::move(result.results);
      out.warmed = true;
    }
    if (result.crossfile.has_value()) state->services.upkeep->apply_warm_crossfile(*state, std::move(result.crossfile));
    // As the loop adopts a warm: what is left of the result is freed, then both pools collect.
    result = lsp::WarmResult{};
    workspace::release_worker_memory();
    workspace::release_warm_pool_memory();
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
    const_cast<workspace::PreResolvedGlobals&>(*state->workspace_globals).deferred_state.adopt(nullptr);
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


// What each container holds once the globals are built: the live bytes freed by emptying it,
// the store's fields first, then the server state's tables. A record or text held by two
// containers counts for the one emptied last.
#define ORVANE_STORE_CONTAINERS(X) \
  X(scopes) \
  X(symbols) \
  X(functions) \
  X(exprs) \
  X(tables) \
  X(classes) \
  X(aliases) \
  X(alias_string_literals) \
  X(alias_fun_types) \
  X(parameterized_aliases) \
  X(tuple_form_aliases) \
  X(scope0_symbols) \
  X(framexml_scope0_symbols) \
  X(symbol_locations) \
  X(function_locations) \
  X(string_values) \
  X(number_values) \
  X(number_literals) \
  X(string_literals) \
  X(constructor_method_names) \
  X(class_locations) \
  X(alias_locations) \
  X(field_locations) \
  X(event_types) \
  X(event_locations) \
  X(declared_class_fields) \
  X(stub_class_names) \
  X(anchored_paths) \
  X(creates_global_args) \
  X(alias_entries) \
  X(namespace_functions) \
  X(namespace_class_fields) \
  X(qualified_function_names) \
  X(function_owners) \
  X(marked_functions) \
  X(untyped_param_functions) \
  X(arity_mismatch_functions) \
  X(marked_functions_by_file) \
  X(value_global_sites) \
  X(file_deferred_globals) \
  X(file_function_ids) \
  X(file_call_sites) \
  X(file_call_keys) \
  X(call_key_ranges) \
  X(class_field_sites) \
  X(file_class_fields) \
  X(matched_functions) \
  X(symbol_name_ids) \
  X(workspace_global_sites) \
  X(workspace_class_sites) \
  X(workspace_alias_sites) \
  X(workspace_function_sites) \
  X(callback_registries) \
  X(callback_event_args) \
  X(addon_tables_by_root) \
  X(expr_writer_records) \
  X(expr_writer_files) \
  X(seed_symbols) \
  X(keyed_argument_positions) \
  X(keyed_entry_ids) \
  X(keyed_entry_values) \
  X(expr_definition_sites) \
  X(classes_replaced_by_file_fields) \
  X(alias_generic_constraints) \
  X(class_writer_files) \
  X(cross_file_excluded_classes) \
  X(deferred_value_exprs) \
  X(deferred_global_writers) \
  X(root_restricted_globals) \
  X(root_restricted_exprs) \
  X(deferred_global_keys) \
  X(indexed_value_exprs) \
  X(cross_file_class_fields) \
  X(class_field_writer_exprs) \
  X(cross_file_fact_tables) \
  X(excluded_tables)
#define ORVANE_STATE_CONTAINERS(X) \
  X(merged_globals) \
  X(merged_classes) \
  X(class_pattern_trigger_names) \
  X(built_name_trigger_names) \
  X(callback_function_names) \
  X(index_names) \
  X(globals_by_file) \
  X(classes_by_file) \
  X(aliases_by_file) \
  X(pattern_classes_by_file) \
  X(events_by_file) \
  X(global_scan_texts_by_file) \
  X(annotation_names_by_file) \
  X(self_fields_by_file) \
  X(self_field_globals_by_file) \
  X(global_patterns_by_file) \
  X(callback_registrations_by_file) \
  X(self_calls_by_file) \
  X(shared_texts_by_file) \
  X(file_hashes) \
  X(unreadable_files) \
  X(known_file_hashes) \
  X(scan)

#define ORVANE_NAME(field) #field,
constexpr std::array kStoreContainers = {ORVANE_STORE_CONTAINERS(ORVANE_NAME)};
constexpr std::array kStateContainers = {ORVANE_STATE_CONTAINERS(ORVANE_NAME)};
#undef ORVANE_NAME

struct ContainerFigures {
  std::array<std::ptrdiff_t, kStoreContainers.size()> store{};
  std::array<std::ptrdiff_t, kStateContainers.size()> state{};
  std::ptrdiff_t store_rest = 0;
};

// Empties `field` and returns the live bytes that frees.
template <class T>
std::ptrdiff_t freed_by_emptying(T& field) {
  const std::ptrdiff_t before = bench::live_bytes();
  { T gone = std::move(field); field = T{}; }
  return before - bench::live_bytes();
}

std::optional<ContainerFigures> measure_containers(const std::filesystem::path& root) {
  ContainerFigures out;
  auto state = bench::start_indexed_state(root);
  if (!state->workspace_globals) return std::nullopt;
  auto& store = const_cast<workspace::PreResolvedGlobals&>(*state->workspace_globals);
  std::size_t i = 0;
#define ORVANE_FREE(field) out.store[i++] = freed_by_emptying(store.field);
  ORVANE_STORE_CONTAINERS(ORVANE_FREE)
#undef ORVANE_FREE
  {
    const std::ptrdiff_t before = bench::live_bytes();
    state->workspace_globals.reset();
    out.store_rest = before - bench::live_bytes();
  }
  i = 0;
#define ORVANE_FREE(field) out.state[i++] = freed_by_emptying(state->field);
  ORVANE_STATE_CONTAINERS(ORVANE_FREE)
#undef ORVANE_FREE
  return out;
}

// The live KiB per file each container holds after start-up's index and globals steps;
// containers under 0.05 KiB per file are left out.
void BM_StartUpByContainer(benchmark::State& state) {
  const bench::GeneratedWorkspace workspace("index_memory_containers");
  std::optional<ContainerFigures> figures;
  for (auto _ : state) {
    figures = bench::measure_in_child<ContainerFigures>([&] { return measure_containers(workspace.root); });
  }
  if (!figures) {
    state.SkipWithError("the start-up steps did not finish");
    return;
  }
  const auto files = static_cast<double>(workspace.folder.lua_files.size());
  state.counters["files"] = files;
  const auto report = [&](const std::string& name, std::ptrdiff_t bytes) {
    const double per_file = static_cast<double>(bytes) / 1024.0 / files;
    if (per_file >= 0.05) state.counters[name] = per_file;
  };
  for (std::size_t i = 0; i < kStoreContainers.size(); ++i) report(std::string("store.") + kStoreContainers[i], figures->store[i]);
  report("store.rest", figures->store_rest);
  for (std::size_t i = 0; i < kStateContainers.size(); ++i) report(std::string("state.") + kStateContainers[i], figures->state[i]);
}
BENCHMARK(BM_StartUpByContainer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::use_process_allocator();
  return bench::run_benchmarks_on_eight_threads(argc, argv);
}
