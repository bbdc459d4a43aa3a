// The language server on a generated 200-file add-on with cross-file use, against the game API's
// packed stubs: start-up to the first published diagnostics of an opened file, the incremental
// index update after one edit, and the resident memory per workspace file beyond the stub store.
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default 200).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "platform/memory_hooks.hpp"
#include "server/lsp/main_loop/start_up.hpp"
#include "server/lsp/rebuild/rebuild_cross_file_index.hpp"
#include "workspace/stubs/stub_provider.hpp"
#include "server/lsp/transport/connection.hpp"
#include "server/lsp/uri.hpp"
#include "support/in_child.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/peak_rss.hpp"
#include "support/process_allocator.hpp"
#include "support/settled_rss.hpp"
#include "syntax/parser.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
namespace lsp = server::lsp;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kWarmProgressTitle = "orvane_ls: Checking diagnostics";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct ServerFigures {
  double first_publish_ms = 0;  // initialize sent to the opened file's first diagnostics
  double warm_end_ms = 0;       // initialize sent to the end of the first warm's progress
  std::size_t first_diagnostics = 0;
  std::size_t rss_kib = 0;
  bool published = false;
  bool warmed = false;
};

// A server over an in-memory connection on `root`; `open`, when given, is opened right after
// the handshake and its pushed diagnostics awaited. With `warm` the client takes diagnostic
// refreshes (pulls), the only mode in which the server warms the whole workspace, and the end of
// that warm is awaited; a pulling client gets no pushed diagnostics. Then one more round trip
// through the loop and a pause for the allocator's delayed purge, and the resident set.
std::optional<ServerFigures> run_server(const fs::path& root, const std::optional<fs::path>& open, bool warm) {
  auto [server_end, client] = lsp::transport::memory_transport();
  lsp::StartOptions options;
  // Start-up's stub thread loads the build's packed stubs (the bench binary has no `stubs` folder
  // beside it); nothing is written to disk.
  options.services.stubs = workspace::make_packed_stub_provider(bench::packed_stubs_dir());
  std::thread server([io = std::move(server_end), options = std::move(options)]() mutable {
    (void)lsp::serve_connection(std::move(io), std::move(options));
  });
  server.detach();
  const auto open_uri = open ? lsp::path_to_file_uri(open->string()) : std::nullopt;
  const bool expect_warm = warm;
  const lsp::Json capabilities = {{"window", {{"workDoneProgress", true}}},
                                  {"workspace", {{"diagnostics", {{"refreshSupport", expect_warm}}}}},
                                  {"textDocument", {{"diagnostic", lsp::Json::object()}}}};
  const auto started = Clock::now();
  client.sender.send(lsp::Request{lsp::RequestId(1), "initialize",
                                  {{"processId", nullptr},
                                   {"rootUri", *lsp::path_to_file_uri(root.string())},
                                   {"capabilities", capabilities}}});
  ServerFigures out;
  std::optional<lsp::Json> warm_token;
  bool loop_answered = false;
  const auto deadline = Clock::now() + 60s;
  const auto ms_since_start = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - started).count(); };
  while (!(loop_answered && (out.warmed || !expect_warm) && (out.published || !open))) {
    auto message = client.receiver.recv_until(deadline);
    if (!message) {
      std::fprintf(stderr, "server on %s: loop answered %d, published %d, warmed %d\n", root.c_str(), loop_answered,
                   out.published, out.warmed);
      return std::nullopt;
    }
    if (auto* response = std::get_if<lsp::Response>(&*message); response && response->id) {
      if (*response->id == lsp::RequestId(1)) {
        client.sender.send(lsp::Notification{"initialized", lsp::Json::object()});
        if (open) {
          client.sender.send(lsp::Notification{
              "textDocument/didOpen",
              {{"textDocument", {{"uri", *open_uri}, {"languageId", "lua"}, {"version", 1}, {"text", read_text(*open)}}}}});
        }
        client.sender.send(lsp::Request{lsp::RequestId(2), "textDocument/diagnostic", lsp::Json::object()});
      } else if (*response->id == lsp::RequestId(2)) {
        loop_answered = true;
      }
    } else if (auto* note = std::get_if<lsp::Notification>(&*message)) {
      if (note->method == "textDocument/publishDiagnostics" && open_uri && !out.published &&
          note->params.value("uri", "") == *open_uri) {
        out.first_publish_ms = ms_since_start();
        out.first_diagnostics = note->params["diagnostics"].size();
        out.published = true;
      } else if (note->method == "$/progress") {
        const lsp::Json& value = note->params["value"];
        if (value.value("kind", "") == "begin" && value.value("title", "") == kWarmProgressTitle) {
          warm_token = note->params["token"];
        } else if (warm_token && value.value("kind", "") == "end" && note->params["token"] == *warm_token) {
          out.warm_end_ms = ms_since_start();
          out.warmed = true;
        }
      }
    }
  }
  const std::optional<std::size_t> rss = bench::settled_rss_kib(client, lsp::RequestId(3), deadline);
  if (!rss) return std::nullopt;
  out.rss_kib = *rss;
  return out;
}

// `run_server` in a fresh child process, so each run loads the stubs and grows a heap of its own.
std::optional<ServerFigures> server_in_child(const fs::path& root, const std::optional<fs::path>& open, bool warm) {
  return bench::measure_in_child<ServerFigures>([&] { return run_server(root, open, warm); });
}

// Start-up to the first pushed diagnostics of an opened file; start-up to the end of the first
// warm in a pulling client, and the resident set after it on the add-on minus the same server
// on an empty folder with the same stubs.
void BM_ServerStartUpAndMemory(benchmark::State& state) {
  if (const auto missing = bench::packed_stubs_missing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  const bench::CrossFileAddon addon("server_addon");
  const fs::path empty = fs::temp_directory_path() / ("orvane_bench_server_empty_" + std::to_string(::getpid()));
  fs::create_directories(empty);
  // A module in the middle, which reads globals and classes of earlier ones.
  const fs::path open = addon.folder.lua_files.at(addon.folder.lua_files.size() / 2 + 3);
  std::optional<ServerFigures> base;
  std::optional<ServerFigures> first;
  std::optional<ServerFigures> full;
  for (auto _ : state) {
    base = server_in_child(empty, std::nullopt, false);
    first = server_in_child(addon.root, open, false);
    full = server_in_child(addon.root, std::nullopt, true);
  }
  std::error_code ec;
  fs::remove_all(empty, ec);
  if (!base || !first || !full) {
    state.SkipWithError("a server did not start, publish, warm or report");
    return;
  }
  const auto files = static_cast<double>(addon.folder.lua_files.size());
  state.counters["files"] = files;
  state.counters["first_publish_ms"] = first->first_publish_ms;
  state.counters["first_diagnostics"] = static_cast<double>(first->first_diagnostics);
  state.counters["warm_end_ms"] = full->warm_end_ms;
  // Start-up alone, without the warm: how much of the growth the index and globals hold.
  state.counters["start_up_kib_per_file"] =
      (static_cast<double>(first->rss_kib) - static_cast<double>(base->rss_kib)) / files;
  state.counters["empty_rss_MB"] = static_cast<double>(base->rss_kib) / 1024.0;
  state.counters["addon_rss_MB"] = static_cast<double>(full->rss_kib) / 1024.0;
  // Target: at most 200.
  state.counters["kib_per_file"] = (static_cast<double>(full->rss_kib) - static_cast<double>(base->rss_kib)) / files;
}
BENCHMARK(BM_ServerStartUpAndMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A server state through start-up's index steps on the add-on, with the packed stubs loaded.
struct IndexedOnStubs {
  bench::CrossFileAddon addon{"server_addon_index"};
  std::unique_ptr<lsp::ServerState> state;
  fs::path file;
  std::string text;
  std::string error;

  IndexedOnStubs() {
    const auto stubs = bench::load_packed_stubs(error);
    if (!stubs) return;
    state = bench::fresh_state(addon.root);
    state->adopt_stubs(*stubs);
    bench::collect_and_configure(*state);
    bench::index_and_build_globals(*state);
    // A module that extends a class declared in another one.
    file = state->scan.lua_files.at(state->scan.lua_files.size() / 2 + 3);
    text = read_text(file);
  }
};

IndexedOnStubs& indexed() {
  static IndexedOnStubs made;
  return made;
}

// One edit as the open-document path applies it: the file's re-scan, and the workspace globals
// rebuilt over the stub store when the file's records changed.
workspace::WarmScope apply_edit(lsp::ServerState& state, const fs::path& file, const syntax::SyntaxTree& tree) {
  workspace::WarmScope scope = lsp::rebuild_cross_file_index(state, file, tree);
  if (scope.kind != workspace::WarmScope::Kind::Unchanged) state.rebuild_workspace_globals();
  return scope;
}

// Argument 0: a body edit (a new local at the end); 1: a declaration edit (a global function
// renamed back and forth). Every iteration is a change. Target: at most 20 ms.
void BM_IndexUpdateAfterEdit(benchmark::State& state) {
  auto& w = indexed();
  if (!w.state) {
    state.SkipWithError(w.error.c_str());
    return;
  }
  const bool declaration = state.range(0) != 0;
  const std::array<syntax::SyntaxTree, 2> trees = {
      syntax::parser::parse(w.text + (declaration ? "\nfunction BenchEditedGlobalA() end\n" : "\nlocal bench_edit = 1\n")),
      syntax::parser::parse(w.text + (declaration ? "\nfunction BenchEditedGlobalB() end\n" : "\nlocal bench_edit = 2\n"))};
  (void)apply_edit(*w.state, w.file, trees[1]);
  const auto expected = declaration ? workspace::WarmScope::Kind::Incremental : workspace::WarmScope::Kind::Unchanged;
  std::size_t i = 0;
  bool as_expected = true;
  double rescan = 0;
  double globals = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const workspace::WarmScope scope = lsp::rebuild_cross_file_index(*w.state, w.file, trees[i++ % 2]);
    const auto scanned = Clock::now();
    if (scope.kind != workspace::WarmScope::Kind::Unchanged) w.state->rebuild_workspace_globals();
    rescan += std::chrono::duration<double, std::milli>(scanned - start).count();
    globals += std::chrono::duration<double, std::milli>(Clock::now() - scanned).count();
    as_expected = as_expected && scope.kind == expected;
  }
  if (!as_expected) state.SkipWithError("the edit did not change the index as expected");
  const double n = static_cast<double>(state.iterations());
  state.counters["rescan_ms"] = rescan / n;
  state.counters["globals_rebuild_ms"] = globals / n;
  state.counters["indexed_files"] = static_cast<double>(w.state->globals_by_file.size());
}
BENCHMARK(BM_IndexUpdateAfterEdit)->ArgName("declaration")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::use_process_allocator();
  // As every analysing command does: files read the facts other workspace files write.
  engine::analysis::deferred::install_cross_file_resolution();
  return bench::run_benchmarks_on_eight_threads(argc, argv);
}
