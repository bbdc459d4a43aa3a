// The single-threaded main loop: background results, batches, edit debounce and the reanalysis phase.
#include <algorithm>

#include "platform/log.hpp"
#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/main_loop/loop_context.hpp"
#include "server/lsp/main_loop/message_handling.hpp"
#include "server/lsp/main_loop/off_loop_analysis.hpp"
#include "server/lsp/main_loop/reanalysis_phase.hpp"
#include "server/lsp/stub_paths.hpp"
#include "server/lsp/unreadable_files.hpp"
#include "workspace/watchdog.hpp"

namespace orvane::server::lsp {
namespace {

// Names the work in progress for the watchdog. A message without a document URI leaves a trailing
// space after the method.
std::string activity_label(const char* kind, const std::string& method, const Json& params) {
  return std::string(kind) + " " + method + " " + params_document_uri(params);
}

// Takes in every finished refresh before looking at the flags, so a new one starts from a state
// that already holds those results, and only while no other is running.
void adopt_display_refreshes(LoopContext& ctx) {
  const auto& upkeep = *ctx.state.services.upkeep;
  while (auto got = ctx.display_refresh_receiver.try_recv()) {
    upkeep.apply_display_refresh(std::move(*got), ctx.open_documents, ctx.state, ctx.flags);
  }
  if (ctx.state.display_refresh_wanted && !ctx.state.display_refresh_running) {
    upkeep.spawn_display_refresh(ctx.state, ctx.display_refresh_sender, ctx.wake_sender);
  }
}

// Clients that do not take a diagnostics refresh request get no flag raised here, even when a
// result changed something.
void adopt_crossfile_results(LoopContext& ctx) {
  while (auto got = ctx.crossfile_receiver.try_recv()) {
    const bool changed = ctx.state.services.upkeep->apply_crossfile_result(ctx.state, std::move(*got));
    if (changed && ctx.flags.diagnostic_refresh) ctx.refresh_diagnostics = true;
  }
}

// Analyses made off the loop, adopted only under the ticket they were started with.
void adopt_document_results(LoopContext& ctx) {
  // Keys are collected instead of document pointers, and looked up again once the queue is empty.
  std::vector<std::string> publish;
  while (auto got = ctx.document_receiver.try_recv()) {
    DocumentAnalysisResult& result = *got;
    auto it = ctx.open_documents.find(result.key);
    // A closed document, or one given a newer ticket since, drops the result. If ticket 3 was
    // followed by 4, result 3 is skipped and the document stays in flight until 4 arrives.
    if (it == ctx.open_documents.end() || it->second.analysis_ticket != result.ticket) continue;
    OpenDocument& doc = it->second;
    doc.analysis_in_flight = false;
    if (result.workspace) {
      // The result is moved away here, so nothing below may read it; hence the `continue`.
      adopt_workspace_analysis(ctx, std::move(result));
      continue;
    }
    // A definition file's result only fills a gap: an analysis already present, or a recorded
    // failure, wins over it.
    if (doc.analysis || doc.analysis_failed != ANALYSIS_FAILED_CLEAR) continue;
    if (!result.analysis) {
      doc.analysis_failed = ANALYSIS_FAILED_SET;
      continue;
    }
    doc.analysis = std::move(result.analysis);
    if (result.publish && !is_stub_path(result.key)) publish.push_back(result.key);
  }
  if (publish.empty()) return;
  // One refresh request makes the client pull for all documents, so pushing each one is needed
  // only without that support.
  if (ctx.flags.diagnostic_refresh) {
    ctx.refresh_diagnostics = true;
    return;
  }
  for (const auto& key : publish) {
    auto it = ctx.open_documents.find(key);
    if (it != ctx.open_documents.end()) publish_diagnostics(ctx, key, it->second);
  }
}

template <class T>
void open_channel(platform::Sender<T>& sender, platform::Receiver<T>& receiver) {
  auto [tx, rx] = platform::channel<T>();
  sender = std::move(tx);
  receiver = std::move(rx);
}

}  // namespace

// Each turn adopts background results, sends due refreshes or sets the debounce deadline, waits,
// handles what arrived and finally reanalyses if the edits have settled. Background threads only
// send results; the state is changed here, on the loop's thread.
LoopEnd run_main_loop(Connection& connection, ServerState& state, const ClientFlags& flags, LoopOptions options) {
  LoopContext ctx{.connection = connection, .state = state, .flags = flags, .options = options};
  workspace::spawn_watchdog();
  open_channel(ctx.wake_sender, ctx.wake_receiver);
  open_channel(ctx.warm_sender, ctx.warm_receiver);
  open_channel(ctx.display_refresh_sender, ctx.display_refresh_receiver);
  open_channel(ctx.crossfile_sender, ctx.crossfile_receiver);
  open_channel(ctx.document_sender, ctx.document_receiver);
  // A refresh requested before the loop started is dropped, so the first turn does not send one
  // for it.
  state.refresh_all = false;
  // Start-up's eager purge lasts until the first warm-up reports back or the first edit.
  if (flags.diagnostic_refresh && !state.scan.lua_files.empty() && start_warm(ctx, workspace::WarmScope::full(), true)) {
    ctx.startup_warm_pending = true;
  } else {
    restore_purge_delay();
  }
  bool watcher_open = static_cast<bool>(state.watcher_events);

  while (true) {
    report_internal_errors(connection.sender, state.roots, ctx.reported_errors);
    report_unreadable_files(connection.sender, state.unreadable_files, ctx.reported_unreadable, state.roots);
    adopt_warm_results(ctx);
    end_diagnostics_progress_when_idle(ctx);
    adopt_display_refreshes(ctx);
    adopt_crossfile_results(ctx);
    start_deferred_warm(ctx);
    adopt_document_results(ctx);
    // Read after the adoptions above, so a refresh they ask for is turned into flags in the same
    // turn. `|=` keeps flags raised earlier and leaves out kinds the client does not support.
    if (std::exchange(state.refresh_all, false)) {
      ctx.refresh_code_lens |= flags.code_lens_refresh;
      ctx.refresh_semantic_tokens |= flags.semantic_tokens_refresh;
      ctx.refresh_inlay_hints |= flags.inlay_hint_refresh;
      ctx.refresh_diagnostics |= flags.diagnostic_refresh;
    }
    // A document whose analysis is under way waits for its result, not for the debounce.
    const bool debounce = std::any_of(ctx.open_documents.begin(), ctx.open_documents.end(), [](const auto& entry) {
      return entry.second.dirty && !entry.second.analysis_in_flight;
    });
    std::optional<SteadyClock::time_point> deadline;
    if (debounce) {
      // Counted from the last edit, not from this turn: with 400 ms, an edit at 1000 keeps the
      // deadline at 1400 even if a hover wakes the loop at 1300. Documents dirtied without an edit
      // count from now.
      deadline = ctx.last_edit ? *ctx.last_edit + options.debounce : SteadyClock::now() + options.debounce;
    } else {
      // Cross-file work and refresh requests wait for a turn with no document due for reanalysis,
      // so flags raised while the user types are kept and sent together.
      state.services.upkeep->collect_open_document_references(ctx.open_documents, state);
      state.services.upkeep->spawn_crossfile_check(state, ctx.crossfile_sender, ctx.wake_sender);
      if (ctx.refresh_code_lens || ctx.refresh_semantic_tokens || ctx.refresh_inlay_hints ||
          ctx.refresh_diagnostics) {
        send_refresh_requests(ctx, ctx.refresh_code_lens, ctx.refresh_semantic_tokens, ctx.refresh_inlay_hints,
                              ctx.refresh_diagnostics);
        ctx.refresh_diagnostics = false;
      }
      // A spent edit time must not linger: a document dirtied later without an edit would
      // otherwise get a deadline already in the past.
      ctx.last_edit.reset();
    }
    // A null entry keeps the watcher's slot, so the indices tested below stay 0 for the client, 1
    // for a wake and 2 for the watcher.
    const platform::Receiver<Message>* watcher = watcher_open ? &state.watcher_events : nullptr;
    auto ready = platform::select_until({&connection.receiver, &ctx.wake_receiver, watcher}, deadline);
    if (!debounce) ctx.refresh_code_lens = ctx.refresh_semantic_tokens = ctx.refresh_inlay_hints = false;

    // Stays empty after a wake or a passed deadline. A wake carries no data; it only brings the
    // loop round to the adoptions at its top.
    std::vector<Message> batch;
    if (ready == 0u) {
      auto got = connection.receiver.try_recv();
      if (got.disconnected()) return LoopEnd::ClientGone;
      if (got) batch.push_back(std::move(*got));
    } else if (ready == 1u) {
      (void)ctx.wake_receiver.try_recv();
    } else if (ready == 2u) {
      auto got = state.watcher_events.try_recv();
      // A closed watcher is taken out of the wait from the next turn on, while the loop goes on
      // serving the client.
      if (got.disconnected()) watcher_open = false;
      if (got) batch.push_back(std::move(*got));
    }
    bool had_change = false;
    // Once one message is in, from the client or the watcher, everything the client has queued
    // joins the batch. Notifications are then handled before requests, so answers see the newest
    // text.
    if (!batch.empty()) {
      while (auto more = connection.receiver.try_recv()) batch.push_back(std::move(*more));
      std::vector<Notification> notifications;
      std::vector<Request> requests;
      for (auto& m : batch) {
        // Checked while sorting, before anything is handled: when the loop ends here, the rest of
        // the batch is neither dispatched nor answered.
        if (auto end = loop_end_for(ctx, m)) return *end;
        if (auto* r = std::get_if<Request>(&m)) {
          requests.push_back(std::move(*r));
        } else if (auto* n = std::get_if<Notification>(&m)) {
          had_change |= n->method == "textDocument/didChange";
          notifications.push_back(std::move(*n));
        }
      }
      // The first edit ends the start-up purge setting even if the warm-up has not reported. The
      // flag is cleared only when there was a change, so the delay is restored once.
      if (had_change && std::exchange(ctx.startup_warm_pending, false)) restore_purge_delay();
      for (const auto& n : notifications) {
        workspace::set_watchdog_activity(activity_label("notification", n.method, n.params));
        handle_notification(ctx, n);
        workspace::clear_watchdog_activity();
      }
      // Stamped after the notifications ran, so the time spent handling them does not count
      // towards the debounce.
      if (had_change) ctx.last_edit = SteadyClock::now();
      analyze_for_interactive_requests(ctx, requests);
      for (const auto& r : requests) {
        workspace::set_watchdog_activity(activity_label("request", r.method, r.params));
        answer_request(ctx, r);
        workspace::clear_watchdog_activity();
      }
    }
    // `debounce` dates from before the wait, so a document dirtied by this batch alone is left to
    // a later turn. A change in the batch postpones the phase, and other messages do so only until
    // the debounce has run out.
    if (debounce && !had_change && (!ctx.last_edit || SteadyClock::now() - *ctx.last_edit >= options.debounce)) {
      if (auto end = reanalysis_phase(ctx)) return *end;
    }
  }
}

}  // namespace orvane::server::lsp
