// Server start-up to the first pushed diagnostics of an opened file on the 500-module `cross_file`
// add-on over the packed stubs, without and with 300 generated UI XML files in the folder (the
// frame scan's share of start-up).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "server/lsp/main_loop/start_up.hpp"
#include "server/lsp/transport/connection.hpp"
#include "server/lsp/uri.hpp"
#include "support/in_child.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/ui_xml_text.hpp"
#include "workspace/stubs/stub_provider.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
namespace lsp = server::lsp;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Plays an editor against a real server over an in-memory connection and takes the time until the
// opened file's diagnostics arrive. The add-on folder, with or without the XML files, is written
// before the timed loop. The exchange then runs through `measure_in_child`, which hands back the
// milliseconds or nothing. That figure becomes the row's counter, and a missing one turns the row
// into an error.
std::string xml_bench_read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// initialize sent to the opened file's first pushed diagnostics, in milliseconds.
std::optional<double> first_publish_ms(const fs::path& root, const fs::path& open) {
  auto [server_end, client] = lsp::transport::memory_transport();
  lsp::StartOptions options;
  options.services.stubs = workspace::make_packed_stub_provider(bench::packed_stubs_dir());
  // The thread takes its end of the connection and the options by move, so it refers to nothing on
  // this function's stack and may outlive the call once detached.
  std::thread server([io = std::move(server_end), options = std::move(options)]() mutable {
    (void)lsp::serve_connection(std::move(io), std::move(options));
  });
  server.detach();
  const auto open_uri = lsp::path_to_file_uri(open.string());
  const auto started = Clock::now();
  client.sender.send(lsp::Request{lsp::RequestId(1), "initialize",
                                  {{"processId", nullptr},
                                   {"rootUri", *lsp::path_to_file_uri(root.string())},
                                   {"capabilities", lsp::Json::object()}}});
  // One deadline covers the whole exchange, not each message. When it passes, the receive yields
  // nothing and the loop ends without a result.
  const auto deadline = Clock::now() + 120s;
  while (auto message = client.receiver.recv_until(deadline)) {
    // The file is opened only after the answer to request 1, as the protocol requires. Messages
    // that match neither branch are skipped.
    if (auto* response = std::get_if<lsp::Response>(&*message); response && response->id == lsp::RequestId(1)) {
      client.sender.send(lsp::Notification{"initialized", lsp::Json::object()});
      client.sender.send(lsp::Notification{
          "textDocument/didOpen",
          {{"textDocument", {{"uri", *open_uri}, {"languageId", "lua"}, {"version", 1}, {"text", xml_bench_read(open)}}}}});
    } else if (auto* note = std::get_if<lsp::Notification>(&*message);
               note && note->method == "textDocument/publishDiagnostics" && note->params.value("uri", "") == *open_uri) {
      return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    }
  }
  return std::nullopt;
}

void BM_StartUpWithXmlFiles(benchmark::State& state) {
  if (const auto missing = bench::packed_stubs_missing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  const bench::CrossFileAddon addon("xml_start_up", 500);
  // Takes a file just past the middle of the list: with 1000 files it would be index 503.
  const fs::path open = addon.folder.lua_files.at(addon.folder.lua_files.size() / 2 + 3);
  if (state.range(0) == 1) {
    fs::create_directories(addon.root / "UI");
    for (int i = 0; i < 300; ++i) {
      std::ofstream(addon.root / "UI" / ("Frames" + std::to_string(i) + ".xml"))
          << bench::generated_ui_xml(8 << 10, 0x5EEDULL + static_cast<std::uint64_t>(i));
    }
  }
  std::optional<double> ms;
  for (auto _ : state) ms = bench::measure_in_child<double>([&] { return first_publish_ms(addon.root, open); });
  if (!ms) {
    state.SkipWithError("the server did not publish");
    return;
  }
  state.counters["first_publish_ms"] = *ms;
}
// One iteration per argument, 0 without and 1 with the XML files. The row's own time also covers
// making the stub provider and the connection, while the counter starts at `initialize`.
BENCHMARK(BM_StartUpWithXmlFiles)->ArgName("xml")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
