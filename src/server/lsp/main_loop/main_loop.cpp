// The single-threaded main loop: batches, edit debounce and the reanalysis phase.
#include <algorithm>

#include <tbb/parallel_for.h>

#include "platform/log.hpp"
#include "platform/memory_hooks.hpp"
#include "server/lsp/handlers/dispatch.hpp"
#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/main_loop/loop_context.hpp"
#include "server/lsp/watchdog.hpp"
#include "server/lsp/worker_pool.hpp"

namespace orvane::server::lsp {
namespace {

constexpr std::string_view LOG_TARGET = "orvane_lsp::lsp::main_loop";

void handle_notification(LoopContext& ctx, const Notification& n) {
  auto file = document_path(params_document_uri(n.params));
  run_isolated(IsolationPhase::other("handling " + n.method), file,
               [&] { dispatch_notification(ctx, n.method, n.params); });
}

std::string activity_label(const char* kind, const std::string& method, const Json& params) {
  return std::string(kind) + " " + method + " " + params_document_uri(params);
}

void answer_request(LoopContext& ctx, const Request& r) {
  auto file = document_path(params_document_uri(r.params));
  auto result = run_isolated(IsolationPhase::answering(r.method), file,
                             [&] { return dispatch_request(ctx, r.method, r.params); });
  if (!result) {
    std::string message = "orvane_ls hit an internal error answering " + r.method;
    if (file) message += " for " + file->string();
    message += "; see the language server's log";
    ctx.connection.respond_error(r.id, error_codes::kRequestFailed, std::move(message));
    return;
  }
  if (!*result) {  // an unknown method
    ctx.connection.respond_error(r.id, error_codes::kMethodNotFound, "method not found: " + r.method);
    return;
  }
  ctx.connection.respond(r.id, std::move(**result));
}

void send_refresh_requests(LoopContext& ctx) {
  const std::pair<bool, const char*> requests[] = {
      {ctx.refresh_code_lens, "workspace/codeLens/refresh"},
      {ctx.refresh_semantic_tokens, "workspace/semanticTokens/refresh"},
      {ctx.refresh_inlay_hints, "workspace/inlayHint/refresh"},
      {ctx.refresh_diagnostics, "workspace/diagnostic/refresh"},
  };
  for (const auto& [wanted, method] : requests) {
    if (!wanted) continue;
    ++ctx.request_counter;
    ctx.connection.request(ctx.request_counter, method, Json());
  }
}

// Completion and signature help need the newest text analysed before they are answered.
void analyze_for_interactive_requests(LoopContext& ctx, const std::vector<Request>& requests) {
  for (const auto& r : requests) {
    if (r.method != "textDocument/completion" && r.method != "textDocument/signatureHelp") continue;
    const std::string uri = params_document_uri(r.params);
    auto it = ctx.open_documents.find(uri);
    if (uri.empty() || it == ctx.open_documents.end() || it->second.is_toc || !it->second.pending_text) continue;
    std::string text = *it->second.pending_text;
    set_watchdog_activity("analyze (interactive) " + uri);
    auto path = document_path(uri);
    auto analysis = run_quarantining(ctx.state, IsolationPhase::analyzing(), path, [&] {
      return ctx.state.services.analyzer->analyze(path.value_or(std::filesystem::path()), text);
    });
    OpenDocument fresh;
    fresh.language_id = it->second.language_id;
    fresh.text = std::move(text);
    fresh.generation = ctx.state.generation;
    fresh.dirty = true;  // the reanalysis phase still runs its full pass
    if (analysis) {
      fresh.analysis = std::move(*analysis);
    } else {
      fresh.analysis_failed = ANALYSIS_FAILED_SET;
    }
    it->second = std::move(fresh);
    clear_watchdog_activity();
  }
}

// Handles every queued message without waiting; true when `shutdown` was answered.
bool drain_pending_messages(LoopContext& ctx) {
  std::vector<Request> queue;
  while (true) {
    auto got = ctx.connection.receiver.try_recv();
    if (!got) break;
    Message& m = *got;
    if (auto* r = std::get_if<Request>(&m)) {
      if (r->method == "shutdown") {
        ctx.connection.respond(r->id, Json());
        return true;
      }
      queue.push_back(std::move(*r));
    } else if (auto* n = std::get_if<Notification>(&m)) {
      if (n->method == "textDocument/didChange") ctx.last_edit = SteadyClock::now();
      handle_notification(ctx, *n);
    }
  }
  analyze_for_interactive_requests(ctx, queue);
  for (const auto& r : queue) answer_request(ctx, r);
  return false;
}

struct Reanalysis {
  std::shared_ptr<const DocumentAnalysis> analysis;
  bool failed = false;
};

// Puts the document back with its newest text, analysed (or failed).
void install(LoopContext& ctx, const std::string& key, OpenDocument& doc, Reanalysis result) {
  if (doc.pending_text) doc.text = std::move(*std::exchange(doc.pending_text, std::nullopt));
  doc.dirty = false;
  doc.generation = ctx.state.generation;
  doc.analysis_ticket = 0;
  doc.edit_lines.reset();
  doc.cached_diagnostics.reset();
  doc.analysis = std::move(result.analysis);
  doc.analysis_failed = result.failed ? ANALYSIS_FAILED_SET : ANALYSIS_FAILED_CLEAR;
  (void)key;
}

// The document needs no Lua analysis: TOC manifests and excluded paths.
bool settle_without_analysis(LoopContext& ctx, OpenDocument& doc, const std::optional<std::filesystem::path>& path) {
  if (doc.is_toc || doc.plain) {
    if (doc.pending_text) doc.text = std::move(*std::exchange(doc.pending_text, std::nullopt));
    doc.dirty = false;
    doc.edit_lines.reset();
    return true;
  }
  if (path && ctx.state.config && ctx.state.config->is_excluded_path(*path)) {
    if (doc.pending_text) doc.text = std::move(*std::exchange(doc.pending_text, std::nullopt));
    doc.analysis.reset();
    doc.dirty = false;
    doc.excluded = true;
    doc.edit_lines.reset();
    doc.cached_diagnostics.reset();
    return true;
  }
  return false;
}

// Up to four documents analysed in parallel.
bool analyze_dirty_batch(LoopContext& ctx, const std::vector<std::string>& keys) {
  struct Job {
    OpenDocument* doc;
    std::string key;
    std::optional<std::filesystem::path> path;
    Reanalysis result;
  };
  std::vector<Job> jobs;
  for (const auto& key : keys) {
    auto it = ctx.open_documents.find(key);
    if (it == ctx.open_documents.end() || !it->second.dirty) continue;
    auto path = document_path(key);
    if (path) ctx.state.quarantined.erase(path->string());
    if (settle_without_analysis(ctx, it->second, path)) continue;
    jobs.push_back({&it->second, key, path, {}});
  }
  const auto& analyzer = *ctx.state.services.analyzer;
  set_watchdog_activity("phase4 batch analyze (" + std::to_string(keys.size()) + " files)");
  worker_pool().execute([&] {
    tbb::parallel_for(std::size_t{0}, jobs.size(), [&](std::size_t i) {
      Job& job = jobs[i];
      auto r = run_isolated(IsolationPhase::analyzing(), job.path, [&] {
        return analyzer.analyze(job.path.value_or(std::filesystem::path()), job.doc->current_text());
      });
      if (r) {
        job.result.analysis = std::move(*r);
      } else {
        job.result.failed = true;
      }
    });
  });
  clear_watchdog_activity();
  for (auto& job : jobs) {
    if (job.result.failed && job.path) ctx.state.quarantined.insert(job.path->string());
    install(ctx, job.key, *job.doc, std::move(job.result));
  }
  return true;
}

void analyze_one(LoopContext& ctx, const std::string& key) {
  auto it = ctx.open_documents.find(key);
  if (it == ctx.open_documents.end() || !it->second.dirty) return;
  OpenDocument& doc = it->second;
  auto path = document_path(key);
  if (path) ctx.state.quarantined.erase(path->string());
  if (settle_without_analysis(ctx, doc, path)) return;
  Reanalysis result;
  set_watchdog_activity("phase4 analyze " + key);
  auto analysis = run_quarantining(ctx.state, IsolationPhase::analyzing(), path, [&] {
    return ctx.state.services.analyzer->analyze(path.value_or(std::filesystem::path()), doc.current_text());
  });
  clear_watchdog_activity();
  if (analysis) {
    result.analysis = std::move(*analysis);
  } else {
    result.failed = true;
  }
  install(ctx, key, doc, std::move(result));
}

void send_progress(LoopContext& ctx, const Json& token, Json value) {
  ctx.connection.notify("$/progress", {{"token", token}, {"value", std::move(value)}});
}

// Returns true when `shutdown` was answered on the way.
bool reanalysis_phase(LoopContext& ctx) {
  std::vector<std::string> dirty;
  for (const auto& [key, doc] : ctx.open_documents) {
    if (doc.dirty) dirty.push_back(key);
  }
  if (dirty.empty()) return false;
  std::sort(dirty.begin(), dirty.end());
  const auto start = SteadyClock::now();
  platform::log_debug(LOG_TARGET, "Phase 4: reanalyzing {} dirty documents", dirty.size());
  std::optional<Json> token;
  if (ctx.flags.work_done_progress) {
    token = ctx.request_counter;
    ++ctx.request_counter;
    ctx.connection.request(ctx.request_counter, "window/workDoneProgress/create", {{"token", *token}});
    Json begin = {{"kind", "begin"}, {"title", "orvane_ls: Analyzing"}, {"cancellable", false}};
    if (dirty.size() == 1) {
      if (auto name = uri_file_name(dirty.front())) begin["message"] = *name;
    } else {
      begin["message"] = std::to_string(dirty.size()) + " files";
    }
    send_progress(ctx, *token, std::move(begin));
  }
  bool one_by_one = dirty.size() < 3;
  if (!one_by_one) {
    const auto generation = ctx.state.generation;
    for (std::size_t at = 0; at < dirty.size();) {
      std::size_t step = std::min<std::size_t>(4, dirty.size() - at);
      if (drain_pending_messages(ctx)) return true;
      if (ctx.state.generation != generation) {
        one_by_one = true;
        break;
      }
      std::vector<std::string> keys(dirty.begin() + static_cast<std::ptrdiff_t>(at),
                                    dirty.begin() + static_cast<std::ptrdiff_t>(at + step));
      at += step;
      if (!analyze_dirty_batch(ctx, keys)) {
        one_by_one = true;
        break;
      }
    }
  }
  if (one_by_one) {
    for (const auto& key : dirty) {
      if (drain_pending_messages(ctx)) return true;
      analyze_one(ctx, key);
    }
  }
  auto elapsed = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
  platform::log_debug(LOG_TARGET, "Phase 4 complete in {:.1f}ms", elapsed);
  if (token) send_progress(ctx, *token, {{"kind", "end"}, {"message", "Ready"}});
  if (ctx.flags.semantic_tokens_refresh) ctx.refresh_semantic_tokens = true;
  if (ctx.flags.inlay_hint_refresh) ctx.refresh_inlay_hints = true;
  if (ctx.flags.diagnostic_refresh) {
    ctx.refresh_diagnostics = true;
  } else {
    for (const auto& key : dirty) {
      auto it = ctx.open_documents.find(key);
      if (it != ctx.open_documents.end() && !it->second.dirty) publish_diagnostics(ctx, key, it->second);
    }
  }
  return false;
}

}  // namespace

void run_main_loop(Connection& connection, ServerState& state, const ClientFlags& flags, LoopOptions options) {
  LoopContext ctx{.connection = connection, .state = state, .flags = flags, .options = options};
  auto [wake_tx, wake_rx] = platform::channel<std::monostate>();
  ctx.wake_sender = std::move(wake_tx);
  ctx.wake_receiver = std::move(wake_rx);
  spawn_watchdog();
  auto [warm_tx, warm_rx] = platform::channel<WarmResult>();
  ctx.warm_sender = std::move(warm_tx);
  ctx.warm_receiver = std::move(warm_rx);
  state.refresh_all = false;
  // Start-up's eager purge lasts until the first warm-up reports back or the first edit.
  if (flags.diagnostic_refresh && !state.scan.lua_files.empty() && start_warm(ctx, WarmScope::full(), true)) {
    ctx.startup_warm_pending = true;
  } else {
    restore_purge_delay();
  }
  bool watcher_open = static_cast<bool>(state.watcher_events);

  while (true) {
    report_internal_errors(connection.sender, state.roots, ctx.reported_errors);
    report_unreadable_files(connection.sender, state.unreadable_files, ctx.reported_unreadable, state.roots);
    adopt_warm_results(ctx);
    if (std::exchange(state.refresh_all, false)) {
      ctx.refresh_code_lens |= flags.code_lens_refresh;
      ctx.refresh_semantic_tokens |= flags.semantic_tokens_refresh;
      ctx.refresh_inlay_hints |= flags.inlay_hint_refresh;
      ctx.refresh_diagnostics |= flags.diagnostic_refresh;
    }
    const bool debounce = std::any_of(ctx.open_documents.begin(), ctx.open_documents.end(),
                                      [](const auto& entry) { return entry.second.dirty; });
    std::optional<SteadyClock::time_point> deadline;
    if (debounce) {
      deadline = ctx.last_edit ? *ctx.last_edit + options.debounce : SteadyClock::now() + options.debounce;
    } else {
      if (ctx.refresh_code_lens || ctx.refresh_semantic_tokens || ctx.refresh_inlay_hints ||
          ctx.refresh_diagnostics) {
        send_refresh_requests(ctx);
        ctx.refresh_diagnostics = false;
      }
      ctx.last_edit.reset();
    }
    const platform::Receiver<Message>* watcher = watcher_open ? &state.watcher_events : nullptr;
    auto ready = platform::select_until({&connection.receiver, &ctx.wake_receiver, watcher}, deadline);
    if (!debounce) ctx.refresh_code_lens = ctx.refresh_semantic_tokens = ctx.refresh_inlay_hints = false;

    std::vector<Message> batch;
    if (ready == 0u) {
      auto got = connection.receiver.try_recv();
      if (got.disconnected()) return;
      if (got) batch.push_back(std::move(*got));
    } else if (ready == 1u) {
      (void)ctx.wake_receiver.try_recv();
    } else if (ready == 2u) {
      auto got = state.watcher_events.try_recv();
      if (got.disconnected()) watcher_open = false;
      if (got) batch.push_back(std::move(*got));
    }
    bool had_change = false;
    if (!batch.empty()) {
      while (auto more = connection.receiver.try_recv()) batch.push_back(std::move(*more));
      std::vector<Notification> notifications;
      std::vector<Request> requests;
      for (auto& m : batch) {
        if (auto* r = std::get_if<Request>(&m)) {
          if (r->method == "shutdown") {
            connection.respond(r->id, Json());
            return;
          }
          requests.push_back(std::move(*r));
        } else if (auto* n = std::get_if<Notification>(&m)) {
          had_change |= n->method == "textDocument/didChange";
          notifications.push_back(std::move(*n));
        }
      }
      for (const auto& n : notifications) {
        set_watchdog_activity(activity_label("notification", n.method, n.params));
        handle_notification(ctx, n);
        clear_watchdog_activity();
      }
      if (had_change) {
        ctx.last_edit = SteadyClock::now();
        if (std::exchange(ctx.startup_warm_pending, false)) restore_purge_delay();
      }
      analyze_for_interactive_requests(ctx, requests);
      for (const auto& r : requests) {
        set_watchdog_activity(activity_label("request", r.method, r.params));
        answer_request(ctx, r);
        clear_watchdog_activity();
      }
    }
    if (debounce && !had_change && (!ctx.last_edit || SteadyClock::now() - *ctx.last_edit >= options.debounce)) {
      if (reanalysis_phase(ctx)) return;
    }
  }
}

}  // namespace orvane::server::lsp
