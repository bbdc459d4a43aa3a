// Language server latency: an edit on a 10,000-line document to its new diagnostics, memory
// per open document, and start-up to the first published diagnostics on 1,000 files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "server/lsp/main_loop/start_up.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "server/lsp/uri.hpp"

namespace {

using namespace orvane::server::lsp;
namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

std::string lua_source(int lines) {
  std::string s;
  for (int i = 0; i < lines / 5; ++i) {
    auto n = std::to_string(i);
    s += "local function handler" + n + "(self, value)\n";
    s += "  if value > " + n + " then self.total = (self.total or 0) + value end\n";
    s += "  return self.total, \"label " + n + "\"\n";
    s += "end\n";
    s += "Addon.handlers[" + n + "] = handler" + n + "\n";
  }
  return s;
}

// An in-process client with the server on its own thread, joined by a memory transport. The
// constructor returns only after the initialize handshake, so a benchmark can send document
// notifications at once.
struct Session {
  transport::Connection client;
  std::thread server;

  Session(const fs::path& root, std::chrono::milliseconds debounce) {
    auto [server_end, client_end] = transport::memory_transport();
    client = std::move(client_end);
    StartOptions options;
    options.loop.debounce = debounce;
    // The thread owns its end of the transport and a copy of the options, since both locals end
    // with the constructor. The lambda is mutable so that it can move the transport out of its
    // capture.
    server = std::thread([s = std::move(server_end), options]() mutable { (void)serve_connection(std::move(s), options); });
    client.sender.send(Request{RequestId(1), "initialize",
                               {{"rootUri", *path_to_file_uri(root.string())}, {"capabilities", Json::object()}}});
    wait_response();
    client.sender.send(Notification{"initialized", Json::object()});
  }
  // The order matters: the shutdown answer is awaited while the channel is still open, then the
  // sender is released, and only then is the thread joined. Destroying a thread that is still
  // joinable would terminate the process.
  ~Session() {
    client.sender.send(Request{RequestId(2), "shutdown", nullptr});
    wait_response();
    client.sender.reset();
    server.join();
  }
  // Drops every other message on the way and does not compare ids, which works because the session
  // has one request outstanding at a time. Also returns when the channel ends.
  void wait_response() {
    while (auto m = client.receiver.recv()) {
      if (std::holds_alternative<Response>(*m)) return;
    }
  }
  // Takes the next publish for whichever document it names; a closed channel gives a null Json.
  Json wait_publish() {
    while (auto m = client.receiver.recv()) {
      if (auto* n = std::get_if<Notification>(&*m); n && n->method == "textDocument/publishDiagnostics") {
        return n->params;
      }
    }
    return Json();
  }
};

fs::path temp_root(const char* name) {
  auto root = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  fs::create_directories(root);
  return root;
}

void BM_EditToDiagnostics(benchmark::State& state) {
  auto root = temp_root("orvane_bench_edit_");
  const std::string uri = *path_to_file_uri((root / "big.lua").string());
  // No debounce here, so the samples hold the server's work and not a deliberate wait.
  Session session(root, std::chrono::milliseconds(0));
  Json open = {{"textDocument", {{"uri", uri}, {"languageId", "lua"}, {"version", 1}, {"text", lua_source(10000)}}}};
  const auto opened = Steady::now();
  session.client.sender.send(Notification{"textDocument/didOpen", std::move(open)});
  session.wait_publish();
  const double open_ms = std::chrono::duration<double, std::milli>(Steady::now() - opened).count();
  std::vector<double> ms;
  int version = 2;
  for (auto _ : state) {
    // Alternately break and mend line 5000, so every analysis sees a new text.
    const bool breaking = version % 2 == 0;
    // Version 2 inserts "end " through an empty range before `local function handler1000`; version
    // 3 deletes those four characters again. The fixed 100 iterations therefore end on the mended
    // text.
    Json change = {{"range", {{"start", {{"line", 5000}, {"character", 0}}}, {"end", {{"line", 5000}, {"character", breaking ? 0 : 4}}}}},
                   {"text", breaking ? "end " : ""}};
    const auto start = Steady::now();
    session.client.sender.send(Notification{
        "textDocument/didChange",
        {{"textDocument", {{"uri", uri}, {"version", version++}}}, {"contentChanges", Json::array({change})}}});
    // Both publishes must be taken in each pass, or the next edit's first wait would return this
    // edit's leftover list.
    session.wait_publish();  // the immediate republish of the shifted list
    session.wait_publish();  // the reanalysed list
    ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
  }
  // The first edit meets whatever the open left behind; it is the one most likely to be slow.
  state.counters["first_edit_ms"] = ms.front();
  state.counters["open_ms"] = open_ms;
  // Sorting loses the arrival order, so the first edit's time has to be read before it.
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  // With 100 samples the index is 100 * 99 / 100 = 99, the slowest edit.
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  fs::remove_all(root);
}
BENCHMARK(BM_EditToDiagnostics)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_DocumentMemory(benchmark::State& state) {
  const std::string text = lua_source(10000);
  auto analyzer = make_pipeline_analyzer();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto analysis = analyzer->analyze({}, text, nullptr, nullptr, orvane::server::lsp::AnalysisPlugins{});
    // Counts the syntax tree and the source text; the rest of the analysis is not in the figure.
    bytes = analysis->tree->memory_bytes() + text.size();
    benchmark::DoNotOptimize(analysis);
  }
  state.counters["bytes_per_10k_line_document"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DocumentMemory)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartupToFirstDiagnostics(benchmark::State& state) {
  auto root = temp_root("orvane_bench_start_");
  for (int i = 0; i < 1000; ++i) {
    auto dir = root / ("Addon" + std::to_string(i % 20));
    fs::create_directories(dir);
    std::ofstream(dir / ("file" + std::to_string(i) + ".lua")) << lua_source(200);
  }
  const std::string uri = *path_to_file_uri((root / "Addon0" / "file0.lua").string());
  for (auto _ : state) {
    // The clock starts before the session exists, so thread start and handshake count. The
    // session's destructor runs after the time is recorded, which leaves shutdown out.
    const auto start = Steady::now();
    Session session(root, std::chrono::milliseconds(400));
    session.client.sender.send(Notification{
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "lua"}, {"version", 1}, {"text", lua_source(200)}}}}});
    session.wait_publish();
    state.SetIterationTime(std::chrono::duration<double>(Steady::now() - start).count());
  }
  fs::remove_all(root);
}
BENCHMARK(BM_StartupToFirstDiagnostics)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
