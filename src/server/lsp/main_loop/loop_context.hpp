// Everything the main loop keeps in its own frame, lent to the handlers.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <variant>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/channel.hpp"
#include "server/lsp/failure_reports.hpp"
#include "server/lsp/jsonrpc.hpp"
#include "server/lsp/uri.hpp"
#include "server/lsp/client_flags.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/main_loop/warm_up.hpp"

namespace orvane::server::lsp {

using SteadyClock = std::chrono::steady_clock;

// Outgoing messages to the client and the messages the pump forwards.
struct Connection {
  platform::Sender<Message> sender;
  platform::Receiver<Message> receiver;

  // Every send ignores failure: a closed connection never stops a handler.
  void send(Message message) const { (void)sender.send(std::move(message)); }
  void notify(std::string method, Json params) const { send(Notification{std::move(method), std::move(params)}); }
  void request(RequestId id, std::string method, Json params) const {
    send(Request{std::move(id), std::move(method), std::move(params)});
  }
  void respond(const RequestId& id, Json result) const { send(Response::success(id, std::move(result))); }
  void respond_error(const RequestId& id, int code, std::string message) const {
    send(Response::failure(id, code, std::move(message)));
  }
};

// What a single-document analysis thread hands back.
struct DocumentAnalysisResult {
  std::string key;
  std::uint64_t ticket = 0;
  bool publish = false;
  // None when the analysis failed.
  std::shared_ptr<const DocumentAnalysis> analysis;
  // A workspace document's analysis, installed as a reanalysis installs one; else a definition
  // file's, which only fills a document that has none.
  bool workspace = false;
  // The workspace generation the analysis started in.
  std::uint64_t generation = 0;
};

struct LoopOptions {
  std::chrono::milliseconds debounce{400};
};

struct LoopContext {
  Connection& connection;
  ServerState& state;
  const ClientFlags& flags;
  LoopOptions options;
  std::unordered_map<std::string, OpenDocument> open_documents{};
  std::int32_t request_counter = 1;
  std::optional<SteadyClock::time_point> last_edit{};
  bool refresh_code_lens = false;
  bool refresh_semantic_tokens = false;
  bool refresh_inlay_hints = false;
  bool refresh_diagnostics = false;
  platform::Sender<std::monostate> wake_sender{};
  platform::Receiver<std::monostate> wake_receiver{};
  InternalErrorReportState reported_errors{};
  workspace::UnreadableMap reported_unreadable{};
  platform::Sender<WarmResult> warm_sender{};
  platform::Receiver<WarmResult> warm_receiver{};
  std::optional<workspace::WarmScope> pending_warm{};
  // Token of the running "Checking diagnostics" progress.
  std::optional<Json> diagnostics_progress{};
  platform::Sender<DisplayRefreshResult> display_refresh_sender{};
  platform::Receiver<DisplayRefreshResult> display_refresh_receiver{};
  platform::Sender<CrossFileResult> crossfile_sender{};
  platform::Receiver<CrossFileResult> crossfile_receiver{};
  platform::Sender<DocumentAnalysisResult> document_sender{};
  platform::Receiver<DocumentAnalysisResult> document_receiver{};
  // Tickets of single-document analyses; a result is adopted only under its own ticket.
  std::uint64_t last_document_ticket = 0;
  // The warm-up started with the loop has not reported back yet.
  bool startup_warm_pending = false;
  // Last member: stopped and joined before the channels above go away.
  WarmThread warm_thread{};
};

// The host path of a document URI; nothing for non-file URIs.
inline std::optional<std::filesystem::path> document_path(std::string_view uri) {
  auto path = uri_to_file_path(uri);
  if (!path) return std::nullopt;
  return std::filesystem::path(*path);
}

// Runs guarded work; a failure is reported and quarantines the file.
template <class F>
auto run_quarantining(ServerState& state, workspace::IsolationPhase phase, const std::optional<std::filesystem::path>& file,
                      F&& work) {
  auto result = workspace::run_isolated(std::move(phase), file, std::forward<F>(work));
  if (!result && file) state.quarantined.insert(file->string());
  return result;
}

// `textDocument.uri` of the params, or empty.
std::string params_document_uri(const Json& params);

// Why the main loop returned.
enum class LoopEnd {
  Shutdown,            // `shutdown` was answered
  ClientGone,          // the client's stream ended
  ExitWithoutShutdown  // `exit` came before any `shutdown`: a failure
};

// The main loop: returns after answering `shutdown`, on `exit`, or when the client is gone.
LoopEnd run_main_loop(Connection& connection, ServerState& state, const ClientFlags& flags,
                      LoopOptions options = {});

}  // namespace orvane::server::lsp
