// The editor requests through an in-process server's dispatcher (real handlers and queries,
// each answer serialized) on the generated cross-file add-on with a 10,000-line module, over
// the game API's packed stubs, warm: p50 and p99 per method at sampled positions, against the
// goals in bench/README.md.
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default 500: about 200,000 lines).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "server/lsp/main_loop/start_up.hpp"
#include "server/lsp/transport/connection.hpp"
#include "server/lsp/uri.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/percentile.hpp"
#include "support/process_allocator.hpp"
#include "workspace/stubs/stub_provider.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
namespace lsp = server::lsp;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kLargeLines = 10'000;
constexpr std::size_t kSamples = 300;
constexpr int kVisibleLines = 60;

// Binary mode keeps the bytes as they are on disk, so positions computed from this text agree with
// the text sent to the server.
std::string read_handler_bench_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A position in a generated (ASCII) text, so bytes and UTF-16 units agree.
struct TextPoint {
  // Both numbers count from zero, as the protocol expects.
  int line = 0;
  int character = 0;
};

// The points right after each byte `pick` accepts, spread evenly to at most `count`.
std::vector<TextPoint> sample_points(const std::string& text, std::size_t count,
                                     const std::function<bool(const std::string&, std::size_t)>& pick) {
  std::vector<TextPoint> all;
  int line = 0;
  int column = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The column is still that of the accepted byte, so adding one puts the point just behind it:
    // the dot in "a.b" is at column 1 and gives character 2. This has to come before the line feed
    // check below, which resets the column.
    if (pick(text, i)) all.push_back({line, column + 1});
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  if (all.size() <= count) return all;
  std::vector<TextPoint> out;
  // Multiplying before dividing spreads the picks over the whole file: 1,000 points cut to 150
  // give indexes 0, 6, 13 and so on up to 993. No index repeats, because there are more points
  // than picks here.
  for (std::size_t k = 0; k < count; ++k) out.push_back(all[k * all.size() / count]);
  return out;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char can
// hold.
bool is_name_byte(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Inside a name: the second byte of every name.
bool second_byte_of_name(const std::string& text, std::size_t i) {
  // The byte two back must not belong to a name, which makes i exactly the second byte. In "foo"
  // the first o matches; a one-letter name has no match, and a number is ruled out by its leading
  // digit. Only the text is looked at, so keywords and words in comments or strings match as well.
  return i > 0 && is_name_byte(text[i]) && is_name_byte(text[i - 1]) && (i < 2 || !is_name_byte(text[i - 2])) &&
         std::isdigit(static_cast<unsigned char>(text[i - 1])) == 0;
}
bool after_member_access(const std::string& text, std::size_t i) {
  // Both dots of a concatenation are refused: in "a..b" the first is followed by a dot and the
  // second is not preceded by a name byte. The bounds test comes before the look ahead, so the
  // last byte of a text is never accepted.
  return (text[i] == '.' || text[i] == ':') && i > 0 && is_name_byte(text[i - 1]) && i + 1 < text.size() &&
         text[i + 1] != '.';
}
bool after_call_open(const std::string& text, std::size_t i) {
  // Parameter lists and table constructors match too, so some points may have no signature to
  // show. The answered counter tells how many did.
  return (text[i] == '(' || text[i] == ',') && i > 0 && text[i - 1] != '-';
}

lsp::Json position_json(TextPoint p) { return {{"line", p.line}, {"character", p.character}}; }

// A server on the add-on with a normal module and the large one open and analysed.
struct HandlerWorkspace {
  bench::CrossFileAddon addon{"request_handlers"};
  fs::path large_path;
  std::string module_uri;
  std::string large_uri;
  std::string module_text;
  std::string large_text;
  lsp::Json large_diagnostics = lsp::Json::array();
  std::optional<lsp::transport::Connection> client;
  std::thread server;
  // Goes up with every request and is not reused, which lets request tell its own answer from a
  // late one.
  std::int64_t next_id = 10;
  // Empty when the set-up succeeded, otherwise the reason it stopped. time_requests checks it
  // before sending anything.
  std::string error;

  // Sets things up in a fixed order: files on disk, server thread, handshake, opened documents,
  // first diagnostics. A failure sets error and returns, so the object still counts as constructed
  // and its destructor stops a server that was already started.
  HandlerWorkspace() {
    if (const auto missing = bench::packed_stubs_missing()) {
      error = *missing;
      return;
    }
    bench::AddonFolderShape shape;
    shape.cross_file = true;
    shape.min_lines = kLargeLines;
    shape.max_lines = kLargeLines;
    large_path = addon.root / "Modules" / "LargeModule.lua";
    // With 500 listed files this is module 251, while the normal module below is entry 253 of the
    // list, so the two texts come from different indexes.
    large_text = bench::addon_module_text(shape, addon.folder.lua_files.size() / 2 + 1);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the server starts.
    std::ofstream(large_path, std::ios::binary) << large_text;
    // at() throws when the index is past the end, so the add-on needs at least 7 listed files.
    const fs::path module_path = addon.folder.lua_files.at(addon.folder.lua_files.size() / 2 + 3);
    module_text = read_handler_bench_text(module_path);
    module_uri = *lsp::path_to_file_uri(module_path.string());
    large_uri = *lsp::path_to_file_uri(large_path.string());

    auto [server_end, client_end] = lsp::transport::memory_transport();
    client.emplace(std::move(client_end));
    lsp::StartOptions options;
    options.services.stubs = workspace::make_packed_stub_provider(bench::packed_stubs_dir());
    // The server runs on its own thread and takes over its end of the transport and the options.
    // The lambda is mutable because it moves both on.
    server = std::thread([io = std::move(server_end), options = std::move(options)]() mutable {
      (void)lsp::serve_connection(std::move(io), std::move(options));
    });
    // linkSupport declares that the client accepts definition answers in the form of location
    // links.
    const lsp::Json init = {{"processId", nullptr},
                            {"rootUri", *lsp::path_to_file_uri(addon.root.string())},
                            {"capabilities", {{"textDocument", {{"definition", {{"linkSupport", true}}}}}}}};
    if (!request("initialize", init)) {
      error = "initialize got no answer";
      return;
    }
    // The protocol wants this notification after the answer to initialize and before ordinary
    // traffic.
    client->sender.send(lsp::Notification{"initialized", lsp::Json::object()});
    bool module_published = false;
    bool large_published = false;
    for (const auto& [uri, text] : {std::pair{module_uri, &module_text}, std::pair{large_uri, &large_text}}) {
      client->sender.send(lsp::Notification{
          "textDocument/didOpen",
          {{"textDocument", {{"uri", uri}, {"languageId", "lua"}, {"version", 1}, {"text", *text}}}}});
    }
    // One deadline covers both files; it is not renewed when a message arrives.
    const auto deadline = Clock::now() + 600s;
    while (!(module_published && large_published)) {
      auto message = client->receiver.recv_until(deadline);
      if (!message) {
        error = "the opened files were not analysed";
        return;
      }
      // The server may be waiting for an answer to a request of its own, so these are handled even
      // while the loop looks only for diagnostics.
      answer_server_request(*message);
      auto* note = std::get_if<lsp::Notification>(&*message);
      if (!note || note->method != "textDocument/publishDiagnostics") continue;
      const std::string uri = note->params.value("uri", "");
      // Once set, the flag stays set, whatever later notifications are about.
      module_published = module_published || uri == module_uri;
      if (uri == large_uri) {
        // If the large file is published again while the normal module is still awaited, the newer
        // list replaces the older one.
        large_diagnostics = note->params["diagnostics"];
        large_published = true;
      }
    }
  }

  HandlerWorkspace(const HandlerWorkspace&) = delete;
  HandlerWorkspace& operator=(const HandlerWorkspace&) = delete;

  // The thread is joinable only if set-up got as far as starting it. The protocol asks for
  // shutdown before exit, and the join must come last: destroying a thread that is still joinable
  // ends the process. The members are still alive here, so the client can be used.
  ~HandlerWorkspace() {
    if (!server.joinable()) return;
    (void)request("shutdown", nullptr);
    client->sender.send(lsp::Notification{"exit", nullptr});
    server.join();
  }

  // Requests the server sends the client (progress tokens, registrations) get an empty answer.
  void answer_server_request(const lsp::Message& message) {
    if (const auto* asked = std::get_if<lsp::Request>(&message)) {
      client->sender.send(lsp::Response::success(asked->id, nullptr));
    }
  }

  // The share of the last round trip spent writing the answer out, and its size.
  double last_serialize_ms = 0;
  // This and the time above are overwritten by every answered request, so a caller has to read
  // them before it sends the next one.
  std::size_t last_answer_bytes = 0;

  // One round trip: the time from sending to the serialized answer, and the answer; nothing
  // when the server does not answer within a minute.
  std::optional<std::pair<double, lsp::Json>> request(const std::string& method, lsp::Json params) {
    const lsp::RequestId id(next_id++);
    const auto start = Clock::now();
    client->sender.send(lsp::Request{id, method, std::move(params)});
    const auto deadline = start + 60s;
    // The loop ends when nothing arrives before the deadline, which is fixed at the start, so a
    // stream of notifications cannot extend the wait.
    while (auto message = client->receiver.recv_until(deadline)) {
      answer_server_request(*message);
      auto* response = std::get_if<lsp::Response>(&*message);
      // Notifications, server requests and answers with another id, such as one to an earlier
      // request that timed out, are passed over.
      if (!response || response->id != id) continue;
      const auto received = Clock::now();
      const std::string wire = lsp::serialize_message(*message);
      const auto written = Clock::now();
      // The total includes the serialization: an answer received after 12 ms and written out in 3
      // ms counts as 15 ms, with 3 ms in last_serialize_ms.
      const double ms = std::chrono::duration<double, std::milli>(written - start).count();
      last_serialize_ms = std::chrono::duration<double, std::milli>(written - received).count();
      last_answer_bytes = wire.size();
      benchmark::DoNotOptimize(wire.data());
      // A response without a result, as for an error, becomes null and is later counted as empty.
      return std::pair{ms, response->result.value_or(nullptr)};
    }
    return std::nullopt;
  }
};

// Built on first use and shared by all benchmarks here, so the costly set-up happens once. The
// first use must come after main has set the environment variable.
HandlerWorkspace& handler_workspace() {
  static HandlerWorkspace made;
  return made;
}

// Looks for the list inside the answer's object: items for completion, signatures for signature
// help, data for semantic tokens. An object with none of these, such as a hover, counts as not
// empty.
bool is_empty_answer(const lsp::Json& answer) {
  if (answer.is_null()) return true;
  if (answer.is_array()) return answer.empty();
  if (answer.contains("items")) return answer["items"].empty();
  if (answer.contains("signatures")) return answer["signatures"].empty();
  if (answer.contains("data")) return answer["data"].empty();
  return false;
}

// Times every params record once after an untimed first request, and reports p50, p99, the
// largest time and how many answers had something in them.
void time_requests(benchmark::State& state, const std::string& method, const std::vector<lsp::Json>& params,
                   double goal_ms) {
  auto& w = handler_workspace();
  // Checked before the parameters, because a failed set-up also leaves the texts empty and would
  // otherwise be reported as a missing position.
  if (!w.error.empty()) {
    state.SkipWithError(w.error.c_str());
    return;
  }
  if (params.empty()) {
    state.SkipWithError("no sampled position");
    return;
  }
  std::vector<double> times;
  std::vector<double> serialize_times;
  std::size_t answered = 0;
  std::size_t largest_answer = 0;
  for (auto _ : state) {
    (void)w.request(method, params.front());
    // Cleared in each iteration, so the percentiles and the answered count describe the last one
    // only. largest_answer is kept over all of them.
    times.clear();
    serialize_times.clear();
    answered = 0;
    for (const auto& p : params) {
      auto got = w.request(method, p);
      if (!got) {
        state.SkipWithError((method + " got no answer").c_str());
        return;
      }
      times.push_back(got->first);
      serialize_times.push_back(w.last_serialize_ms);
      largest_answer = std::max(largest_answer, w.last_answer_bytes);
      answered += is_empty_answer(got->second) ? 0 : 1;
    }
  }
  state.counters["samples"] = static_cast<double>(times.size());
  state.counters["answered"] = static_cast<double>(answered);
  state.counters["p50_ms"] = bench::percentile(times, 0.5);
  state.counters["p99_ms"] = bench::percentile(times, 0.99);
  state.counters["max_ms"] = bench::percentile(times, 1.0);
  // The goal is reported beside the results and not compared with them, so a slow method does not
  // fail the benchmark.
  state.counters["goal_ms"] = goal_ms;
  state.counters["p50_serialize_ms"] = bench::percentile(serialize_times, 0.5);
  state.counters["largest_answer_KB"] = static_cast<double>(largest_answer) / 1024.0;
}

// Position requests at points of both open files (half each).
std::vector<lsp::Json> position_params(const std::function<bool(const std::string&, std::size_t)>& pick) {
  auto& w = handler_workspace();
  std::vector<lsp::Json> out;
  // Pairs of pointers avoid copying the texts. Each file supplies up to 150 points, 300 together.
  for (const auto& [uri, text] : {std::pair{&w.module_uri, &w.module_text}, std::pair{&w.large_uri, &w.large_text}}) {
    for (const TextPoint p : sample_points(*text, kSamples / 2, pick)) {
      out.push_back({{"textDocument", {{"uri", *uri}}}, {"position", position_json(p)}});
    }
  }
  return out;
}

// These requests cover the whole document and have no position to vary, so the same record is
// repeated to get enough times for a percentile.
std::vector<lsp::Json> large_document_params(std::size_t times) {
  return std::vector<lsp::Json>(times, lsp::Json{{"textDocument", {{"uri", handler_workspace().large_uri}}}});
}

// Visible windows spread over the large file.
std::vector<lsp::Json> visible_range_params() {
  std::vector<lsp::Json> out;
  for (int start = 0; start + kVisibleLines < kLargeLines; start += kLargeLines / 50) {
    out.push_back({{"textDocument", {{"uri", handler_workspace().large_uri}}},
                   {"range", {{"start", position_json({start, 0})}, {"end", position_json({start + kVisibleLines, 0})}}}});
  }
  return out;
}

void BM_Hover(benchmark::State& state) { time_requests(state, "textDocument/hover", position_params(second_byte_of_name), 30); }
// One iteration is enough because time_requests itself loops over all the samples. Real time is
// used since the handlers run on the server's thread, which the CPU time of this thread would
// leave out.
BENCHMARK(BM_Hover)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// After `x.` and `x:`, where the member lists are longest.
void BM_Completion(benchmark::State& state) {
  time_requests(state, "textDocument/completion", position_params(after_member_access), 50);
}
BENCHMARK(BM_Completion)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SignatureHelp(benchmark::State& state) {
  time_requests(state, "textDocument/signatureHelp", position_params(after_call_open), 20);
}
BENCHMARK(BM_SignatureHelp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Definition(benchmark::State& state) {
  time_requests(state, "textDocument/definition", position_params(second_byte_of_name), 20);
}
BENCHMARK(BM_Definition)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeDocumentSymbols(benchmark::State& state) {
  time_requests(state, "textDocument/documentSymbol", large_document_params(20), 10);
}
BENCHMARK(BM_LargeDocumentSymbols)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeFolding(benchmark::State& state) {
  time_requests(state, "textDocument/foldingRange", large_document_params(20), 10);
}
BENCHMARK(BM_LargeFolding)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeSemanticTokensFull(benchmark::State& state) {
  time_requests(state, "textDocument/semanticTokens/full", large_document_params(20), 25);
}
BENCHMARK(BM_LargeSemanticTokensFull)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Uses the same windows as the inlay hints, so the two methods can be compared.
void BM_LargeSemanticTokensRange(benchmark::State& state) {
  time_requests(state, "textDocument/semanticTokens/range", visible_range_params(), 5);
}
BENCHMARK(BM_LargeSemanticTokensRange)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeInlayHints(benchmark::State& state) {
  time_requests(state, "textDocument/inlayHint", visible_range_params(), 10);
}
BENCHMARK(BM_LargeInlayHints)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// At the large file's published diagnostics, one at a time.
void BM_CodeActionsAtDiagnostic(benchmark::State& state) {
  auto& w = handler_workspace();
  std::vector<lsp::Json> params;
  const std::size_t count = w.large_diagnostics.size();
  for (std::size_t k = 0; k < std::min<std::size_t>(count, 100); ++k) {
    // Spreads at most 100 picks over the list: 250 diagnostics give indexes 0, 2, 5 and so on up
    // to 247, and 40 are all taken. With none the loop does not run, so there is no division by
    // zero, and time_requests skips the benchmark.
    const lsp::Json& d = w.large_diagnostics[k * count / std::min<std::size_t>(count, 100)];
    params.push_back({{"textDocument", {{"uri", w.large_uri}}},
                      {"range", d["range"]},
                      {"context", {{"diagnostics", lsp::Json::array({d})}}}});
  }
  state.counters["published_diagnostics"] = static_cast<double>(count);
  time_requests(state, "textDocument/codeAction", params, 20);
}
BENCHMARK(BM_CodeActionsAtDiagnostic)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::use_process_allocator();
  engine::analysis::deferred::install_cross_file_resolution();
  // A value the user has set wins. The default has to be in place before the benchmarks run,
  // because the add-on is generated when the first of them asks for the workspace.
  if (std::getenv("ORVANE_BENCH_ADDON_FILES") == nullptr) ::setenv("ORVANE_BENCH_ADDON_FILES", "500", 0);
  return bench::run_benchmarks_on_eight_threads(argc, argv);
}
