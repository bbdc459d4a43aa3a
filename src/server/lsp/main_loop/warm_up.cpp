// Background warm-ups: snapshot, thread, and adoption of their results by the main loop.
#include "server/lsp/main_loop/warm_up.hpp"

#include <pthread.h>

#include "platform/log.hpp"
#include "platform/memory_hooks.hpp"
#include "platform/thread_body.hpp"
#include "server/lsp/main_loop/loop_context.hpp"
#include "workspace/background/warm_pool.hpp"
#include "workspace/failure_isolation.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::server::lsp {
namespace {

// Runs background warm-ups one at a time beside the main loop. The main loop copies what a run
// needs into a snapshot, hands it to the warm thread and sets `warm_in_flight`. The thread sends
// its result and then a wake-up, and adoption back on the loop compares generations before it
// touches the state. Adoption clears the in-flight flag first, because a queued or deferred
// warm-up may start only after that.
constexpr std::string_view WARM_UP_LOG_TARGET = "orvane_lsp::lsp::main_loop";

}  // namespace

// Does nothing when no memory hooks are installed or they lack this switch.
void restore_purge_delay() {
  if (const auto* hooks = platform::memory_hooks(); hooks && hooks->set_eager_purge) hooks->set_eager_purge(false);
}

WarmSnapshot snapshot_for_warm(const ServerState& state, std::optional<std::set<std::string>> names) {
  WarmSnapshot snapshot;
  // Earlier results go along only with a limited set of names; a warm-up of every file starts
  // without them.
  if (names && state.warm_results) snapshot.previous = state.warm_results;
  snapshot.files = state.scan.lua_files;
  snapshot.analyzer = state.services.analyzer;
  snapshot.config = state.config;
  snapshot.store = state.workspace_globals;
  snapshot.plugin_codes = loaded_plugin_codes(state.plugins);
  snapshot.open_texts = state.open_texts;
  // The cell is shared with the state and follows later bumps, while `generation` stays at the
  // value of this moment, so the two differ once the state has moved on.
  snapshot.generation_cell = state.generation_cell;
  snapshot.generation = state.generation;
  snapshot.scope = std::move(names);
  auto definitions = std::make_shared<core::PathMap<engine::diagnostics::FunctionDefinitions>>();
  for (const auto& [path, globals] : state.globals_by_file) {
    auto file = engine::diagnostics::collect_file_function_definitions(globals);
    // Files that define no functions get no entry.
    if (!file.empty()) definitions->emplace(path, std::move(file));
  }
  snapshot.function_definitions = std::move(definitions);
  return snapshot;
}

void begin_diagnostics_progress(LoopContext& ctx, std::size_t files) {
  if (!ctx.flags.work_done_progress || ctx.diagnostics_progress) return;
  // The token takes the counter's value and the request id the next one: from 7, the token is 7
  // and the id 8.
  Json token = ctx.request_counter;
  ++ctx.request_counter;
  ctx.connection.request(ctx.request_counter, "window/workDoneProgress/create", {{"token", token}});
  Json begin = {{"kind", "begin"}, {"title", "orvane_ls: Checking diagnostics"}, {"cancellable", false}};
  // A count of 0 leaves the message out; 1 gives "1 file" and 2 gives "2 files".
  if (files != 0) begin["message"] = std::to_string(files) + (files == 1 ? " file" : " files");
  ctx.connection.notify("$/progress", {{"token", token}, {"value", std::move(begin)}});
  ctx.diagnostics_progress = std::move(token);
}

void end_diagnostics_progress_when_idle(LoopContext& ctx) {
  if (ctx.state.warm_in_flight || ctx.state.deferred_full_warm || !ctx.diagnostics_progress) return;
  Json token = std::move(*ctx.diagnostics_progress);
  ctx.diagnostics_progress.reset();
  ctx.connection.notify("$/progress", {{"token", std::move(token)}, {"value", {{"kind", "end"}, {"message", "Ready"}}}});
}

bool start_warm(LoopContext& ctx, const workspace::WarmScope& scope, bool startup_warm,
                std::optional<std::set<std::string>> names) {
  auto runner = ctx.state.services.warm_runner;
  if (!runner) return false;
  // An incremental scope is widened to the names that depend on it, unless the caller passed
  // names. With an empty name list `names` stays unset, which covers every file.
  if (!names && scope.kind == workspace::WarmScope::Kind::Incremental && !scope.names.empty()) {
    names = ctx.state.services.upkeep->affected_names(ctx.state, scope.names);
  }
  WarmSnapshot snapshot = snapshot_for_warm(ctx.state, std::move(names));
  snapshot.startup_warm = startup_warm;
  // The thread shares this flag with `WarmThread::stop`, which sets it before joining.
  snapshot.cancelled = ctx.warm_thread.cancelled();
  // Counted here because the snapshot is moved into the thread's closure below.
  const std::size_t files = snapshot.files.size();
  ctx.state.warm_in_flight = true;
  ctx.warm_thread.start([runner = std::move(runner), snapshot = std::move(snapshot), results = ctx.warm_sender,
                         wake = ctx.wake_sender] {
    pthread_setname_np(pthread_self(), "lsp-warm");
    (void)platform::run_thread_body(WARM_UP_LOG_TARGET, "lsp-warm", [&] {
      // A failure inside the runner comes back as an empty value, which is sent on as a result
      // without `results` but with the snapshot's generation.
      auto done = workspace::run_isolated(workspace::IsolationPhase::other("background warm-up"), std::nullopt,
                               [&] { return runner->run(snapshot); });
      // A failed warm-up still reports back, so the loop does not wait for it forever.
      (void)results.send(done ? std::move(*done) : WarmResult{snapshot.generation, std::nullopt, {}});
      (void)wake.send(std::monostate{});
    });
  });
  begin_diagnostics_progress(ctx, files);
  return true;
}

bool adopt_warm_result(LoopContext& ctx, WarmResult result) {
  ServerState& state = ctx.state;
  state.warm_in_flight = false;
  // A result of generation 4 that arrives when the state is at 5 was computed from replaced
  // tables, so nothing of it is kept.
  const bool current = result.generation == state.generation;
  if (!current) {
    platform::log_debug(WARM_UP_LOG_TARGET, "Discarding stale warm (gen {} != {})", result.generation, state.generation);
  } else {
    // A current run without results keeps the earlier ones; if there were none, an empty set is
    // stored so that `warm_results` has a value from then on.
    if (result.results) {
      state.warm_results = std::move(result.results);
    } else if (!state.warm_results) {
      state.warm_results.emplace();
    }
    state.warm_generation = result.generation;
    if (result.crossfile.has_value()) state.services.upkeep->apply_warm_crossfile(state, std::move(result.crossfile));
    if (ctx.flags.diagnostic_refresh) ctx.refresh_diagnostics = true;
    // What the pool threads made and the adoption let go (the replaced results, the merged
    // references) is freed first, so their heaps give it back in the collection.
    result = WarmResult{};
    workspace::release_worker_memory();
    workspace::release_warm_pool_memory();
  }
  // The exchange lets this happen once, after the first result, even if that one was stale.
  if (std::exchange(ctx.startup_warm_pending, false)) restore_purge_delay();
  if (ctx.pending_warm && !state.warm_in_flight) {
    // Moved out before the reset, as `start_warm` takes the scope by reference.
    workspace::WarmScope scope = std::move(*ctx.pending_warm);
    ctx.pending_warm.reset();
    start_warm(ctx, scope);
  }
  return current;
}

void adopt_warm_results(LoopContext& ctx) {
  while (auto got = ctx.warm_receiver.try_recv()) adopt_warm_result(ctx, std::move(*got));
}

void start_deferred_warm(LoopContext& ctx) {
  if (ctx.state.deferred_full_warm && !ctx.state.warm_in_flight) {
    // Cleared before the start, so a request made later is not lost.
    ctx.state.deferred_full_warm = false;
    platform::log_debug(WARM_UP_LOG_TARGET, "Spawning deferred background warm (full)");
    start_warm(ctx, workspace::WarmScope::full());
  }
}

}  // namespace orvane::server::lsp
