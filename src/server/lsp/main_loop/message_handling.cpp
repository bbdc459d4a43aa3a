// Handling one client message, or every queued one, on the main loop's thread.
#include "server/lsp/main_loop/message_handling.hpp"

#include "platform/duration_text.hpp"
#include "platform/log.hpp"
#include "server/lsp/handlers/dispatch.hpp"
#include "server/lsp/main_loop/off_loop_analysis.hpp"
#include "workspace/watchdog.hpp"

namespace orvane::server::lsp {
namespace {

constexpr std::string_view kRequestTimingTarget = "orvane_lsp::lsp::main_loop::handlers";

}  // namespace

bool request_time_is_slow(std::chrono::nanoseconds elapsed) {
  // The cast drops fractions: 100.9 ms counts as 100 and is not slow, while 101 ms is.
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() > 100;
}

void log_request_time(const std::string& method, std::chrono::nanoseconds elapsed) {
  if (request_time_is_slow(elapsed)) {
    platform::log_warn(kRequestTimingTarget, "Request {} took {}", method, platform::duration_text(elapsed));
  } else {
    platform::log_debug(kRequestTimingTarget, "Request {} took {}", method, platform::duration_text(elapsed));
  }
}

// The guard's result is ignored because a notification has no reply to carry a failure; the loop
// simply goes on to the next message.
void handle_notification(LoopContext& ctx, const Notification& n) {
  workspace::run_isolated(workspace::IsolationPhase::other("handling " + n.method), request_file_path(n.params),
               [&] { dispatch_notification(ctx, n.method, n.params); });
}

void answer_request(LoopContext& ctx, const Request& r) {
  // Taken before the dispatch and read after the send, so the logged time covers building the
  // reply and handing it over as well.
  const auto started = SteadyClock::now();
  auto file = request_file_path(r.params);
  // The result has two layers: the outer one is empty when the guard caught a failure, the inner
  // one when no handler knows the method. Only past both does it hold a `RequestFailure` or the
  // JSON answer, so the tests below must keep this order.
  auto result = workspace::run_isolated(workspace::IsolationPhase::answering(r.method), file,
                             [&] { return dispatch_request(ctx, r.method, r.params); });
  // Every request gets exactly one response: an unanswered id would wait in the editor for ever.
  if (!result) {
    ctx.connection.send(internal_error_reply(r.id, r.method, file));
  } else if (!*result) {  // an unknown method
    ctx.connection.respond_error(r.id, error_codes::kMethodNotFound, "method not found: " + r.method);
  } else if (auto* failure = std::get_if<RequestFailure>(&**result)) {
    ctx.connection.respond_error(r.id, failure->code, std::move(failure->message));
  } else {
    ctx.connection.respond(r.id, std::move(std::get<Json>(**result)));
  }
  log_request_time(r.method, SteadyClock::now() - started);
}

void send_refresh_requests(LoopContext& ctx, bool code_lens, bool semantic_tokens, bool inlay_hints,
                           bool diagnostics) {
  const std::pair<bool, const char*> requests[] = {
      {code_lens, "workspace/codeLens/refresh"},
      {semantic_tokens, "workspace/semanticTokens/refresh"},
      {inlay_hints, "workspace/inlayHint/refresh"},
      {diagnostics, "workspace/diagnostic/refresh"},
  };
  for (const auto& [wanted, method] : requests) {
    if (!wanted) continue;
    // Raised before use so that each request gets an id of its own. The counter starts at 1, so
    // the first id taken from it here is 2.
    ++ctx.request_counter;
    ctx.connection.request(ctx.request_counter, method, Json());
  }
}

void send_progress(LoopContext& ctx, const Json& token, Json value) {
  ctx.connection.notify("$/progress", {{"token", token}, {"value", std::move(value)}});
}

// Works once per document and batch: the stored record is replaced by one without pending text, so
// a second completion for the same document finds nothing left to do.
void analyze_for_interactive_requests(LoopContext& ctx, const std::vector<Request>& requests) {
  for (const auto& r : requests) {
    if (r.method != "textDocument/completion" && r.method != "textDocument/signatureHelp") continue;
    const std::string uri = params_document_uri(r.params);
    auto it = ctx.open_documents.find(uri);
    if (uri.empty() || it == ctx.open_documents.end() || it->second.is_toc() || !it->second.pending_text) continue;
    // A text this large would block the loop, so the request is answered from whatever the
    // document already has.
    if (analysed_off_loop(*it->second.pending_text)) continue;
    std::string text = *it->second.pending_text;
    workspace::set_watchdog_activity("analyze (interactive) " + uri);
    auto path = document_path(uri);
    // Reads the workspace globals as they stand and does not fold this text's declarations into
    // the index, which is why the record below is marked `declarations_pending`.
    auto analysis = run_quarantining(ctx.state, workspace::IsolationPhase::analyzing(), path, [&] {
      return ctx.state.services.analyzer->analyze(path.value_or(std::filesystem::path()), text, ctx.state.config.get(),
                                                  ctx.state.workspace_globals, ctx.state.main_loop_plugins());
    });
    // Built from scratch, so what earlier edits left in the old record is not carried over; the
    // language id has to be copied by hand.
    OpenDocument fresh;
    fresh.language_id = it->second.language_id;
    fresh.text = std::move(text);
    fresh.generation = ctx.state.generation;
    fresh.dirty = true;  // the reanalysis phase still runs its full pass
    fresh.declarations_pending = true;
    if (analysis) {
      fresh.analysis = std::move(*analysis);
    } else {
      // The new text is kept even when its analysis failed, with the failure recorded in place of
      // a result.
      fresh.analysis_failed = ANALYSIS_FAILED_SET;
    }
    it->second = std::move(fresh);
    workspace::clear_watchdog_activity();
  }
}

// Kind and method must both match: `exit` sent as a request, or `shutdown` as a notification, does
// not end the loop.
std::optional<LoopEnd> loop_end_for(LoopContext& ctx, const Message& message) {
  if (const auto* r = std::get_if<Request>(&message); r && r->method == "shutdown") {
    ctx.connection.respond(r->id, Json());
    return LoopEnd::Shutdown;
  }
  if (const auto* n = std::get_if<Notification>(&message); n && n->method == "exit") {
    return LoopEnd::ExitWithoutShutdown;
  }
  return std::nullopt;
}

// Notifications run as they are read while requests are held back. For a queue of completion,
// didChange, hover, the change is applied first, then completion and hover are answered from the
// changed text.
std::optional<LoopEnd> drain_pending_messages(LoopContext& ctx) {
  std::vector<Request> queue;
  while (true) {
    auto got = ctx.connection.receiver.try_recv();
    // An empty queue and a closed connection both stop the reading; requests already taken are
    // still passed on to be answered.
    if (!got) break;
    Message& m = *got;
    // Unlike in the main loop's batch, notifications read before this message have already been
    // handled.
    if (auto end = loop_end_for(ctx, m)) return end;
    if (auto* r = std::get_if<Request>(&m)) {
      queue.push_back(std::move(*r));
    } else if (auto* n = std::get_if<Notification>(&m)) {
      // Restarts the debounce, so the main loop waits the full delay again after an edit that
      // arrived here.
      if (n->method == "textDocument/didChange") ctx.last_edit = SteadyClock::now();
      handle_notification(ctx, *n);
    }
  }
  analyze_for_interactive_requests(ctx, queue);
  for (const auto& r : queue) answer_request(ctx, r);
  return std::nullopt;
}

}  // namespace orvane::server::lsp
