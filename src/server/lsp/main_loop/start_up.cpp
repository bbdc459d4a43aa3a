// Handshake, the auxiliary threads, the first workspace scan and the hand-over to the main loop.
#include "server/lsp/main_loop/start_up.hpp"

#include <pthread.h>

#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "platform/duration_text.hpp"
#include "platform/log.hpp"
#include "platform/memory_hooks.hpp"
#include "platform/process.hpp"
#include "platform/thread_body.hpp"
#include "server/lsp/capabilities.hpp"
#include "server/lsp/config_problems.hpp"
#include "server/lsp/handshake.hpp"
#include "server/lsp/main_loop/workspace_tables.hpp"
#include "server/lsp/position_encoding.hpp"
#include "server/lsp/selection_thread.hpp"
#include "server/lsp/uri.hpp"
#include "workspace/watchdog.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::server::lsp {
namespace {

// Takes a fresh connection through the initialize handshake, prepares the workspace and then runs
// the main loop until it ends. A pump thread moves incoming messages into a second channel, which
// the loop reads, so input is accepted while the workspace still loads. Stubs load on another
// thread while this one walks the folders; the two are joined before the config, index, plug-ins
// and globals are built in that order, each needing what came before. Failures on the way are
// returned to the caller, except an unusable stub install, which ends the process.
constexpr std::string_view START_UP_LOG_TARGET = "orvane_lsp::lsp::main_loop";
constexpr std::string_view SPAWN_REFUSED = "failed to spawn thread";
constexpr std::string_view STUB_PANIC =
    "stubs loading thread panicked (note: stubs errors call process::exit, so this indicates an unexpected panic)";

// Starts a thread through the options' starter; a refusal becomes `refusal` and the system's reason.
// The body may hold move-only values, so the std::function shares it.
template <class F>
platform::Result<std::thread> start_thread(const ThreadStarter& starter, std::string_view name,
                                           std::string_view refusal, F body) {
  auto shared = std::make_shared<F>(std::move(body));
  try {
    return starter(name, [shared] { (*shared)(); });
  } catch (const std::system_error& e) {
    // Only a refused start is turned into a result; the text reads as the refusal, a colon and the
    // system's own message.
    return platform::fail(std::string(refusal) + ": " + e.what());
  }
}

// Joined on every way out of start-up, so what the thread writes to outlives it.
struct JoinedThread {
  // A std::thread destroyed while still joinable terminates the program, so an early return
  // without this wrapper would take the process down.
  std::thread thread;
  explicit JoinedThread(std::thread t) : thread(std::move(t)) {}
  JoinedThread(const JoinedThread&) = delete;
  JoinedThread& operator=(const JoinedThread&) = delete;
  ~JoinedThread() { join(); }
  void join() {
    // The check lets start-up join explicitly and the destructor run later on the same thread
    // object without joining twice.
    if (thread.joinable()) thread.join();
  }
};

// Why the pump stopped, when it failed; written before it lets go of the main-loop channel,
// so the loop that sees the channel close can read it.
struct PumpFailure {
  // Guards the failure between the detached pump, which writes it, and serve_connection, which
  // reads it after the loop has ended.
  std::mutex mutex;
  std::optional<platform::Failure> failure;
};

// Blocks until the first message that is not a response. That one has to be the initialize
// request; anything else, or a closed channel, ends the handshake with a failure naming what
// arrived.
platform::Result<Request> wait_for_initialize(const transport::Connection& io) {
  while (true) {
    auto got = io.receiver.recv();
    if (!got) return platform::fail("the client closed the connection before `initialize`");
    if (auto* r = std::get_if<Request>(&*got); r && r->method == "initialize") return std::move(*r);
    // A stray response cannot start a session and asks for nothing, so it is passed over.
    if (std::get_if<Response>(&*got)) continue;
    return platform::fail("expected the `initialize` request, got `" + std::string(message_method(*got)) + "`");
  }
}

// Same waiting rule as for initialize, but for a notification: a request sent before it also fails
// the handshake.
platform::Result<void> wait_for_initialized(const transport::Connection& io) {
  while (true) {
    auto got = io.receiver.recv();
    if (!got) return platform::fail("the client closed the connection before `initialized`");
    if (auto* n = std::get_if<Notification>(&*got); n && n->method == "initialized") return {};
    if (std::get_if<Response>(&*got)) continue;
    return platform::fail("expected the `initialized` notification, got `" + std::string(message_method(*got)) + "`");
  }
}

}  // namespace

// The name is not used here; it is part of the signature so that another starter can tell the
// threads apart. The pump sets its own thread name once it runs.
std::thread start_system_thread(std::string_view, std::function<void()> body) { return std::thread(std::move(body)); }

platform::Result<void> serve_connection(transport::Connection io, StartOptions options) {
  // Analyses of the server read the facts other workspace files write.
  engine::analysis::deferred::install_cross_file_resolution();
  platform::log_info(START_UP_LOG_TARGET, "Starting orvane_ls {}", SERVER_VERSION);
  auto init = wait_for_initialize(io);
  if (!init) return init.failure();
  // A copy, because the URIs are rewritten and the parameters repaired in place, while init is
  // still needed for its id when the reply is sent.
  Json params = init->params;
  normalize_uris_in_json(params);
  repair_initialize_params(params);
  auto settings = read_initialize_settings(params);
  if (!settings) return settings.failure();
  platform::log_info(START_UP_LOG_TARGET, "Client: {}, diagnostic_refresh: {}, workspace_diagnostics: {}",
                     settings->client_name ? "Some(\"" + *settings->client_name + "\")" : "None",
                     settings->flags.diagnostic_refresh, settings->workspace_diagnostics);
  // Set before the reply is built: the encoding announced to the client is read back from this
  // same setting, so both sides count columns alike.
  set_utf8_positions(settings->utf8_positions);
  set_folding_preferences(settings->line_folding_only, settings->collapsed_text);
  const char* encoding = utf8_positions() ? "utf-8" : "utf-16";
  platform::log_info(START_UP_LOG_TARGET, "Position encoding: {}", utf8_positions() ? "UTF8" : "UTF16");
  platform::log_info(START_UP_LOG_TARGET, "Folding: line_folding_only={}, collapsed_text={}", settings->line_folding_only,
                     settings->collapsed_text);
  // The client sends initialized only after it has this reply, so waiting for the notification
  // first would block both sides.
  io.sender.send(Response::success(init->id, build_initialize_result(encoding, settings->workspace_diagnostics)));
  if (auto ok = wait_for_initialized(io); !ok) return ok.failure();

  Connection connection;
  connection.sender = io.sender;
  // From here the loop no longer reads the transport directly: the pump owns io.receiver and
  // forwards into main_tx, and the loop receives from main_rx.
  auto [main_tx, main_rx] = platform::channel<Message>();
  connection.receiver = std::move(main_rx);
  auto selection = spawn_selection_thread(io.sender);
  if (!selection) return selection.failure();
  // Shared ownership, because the pump is detached and may still be running when this function
  // returns.
  auto pump_failure = std::make_shared<PumpFailure>();
  auto pump = start_thread(options.start_thread, "lsp-in-pump", "spawn lsp input pump thread",
                           [incoming = std::move(io.receiver), main_tx = std::move(main_tx),
                            selection = std::move(*selection), pump_failure]() mutable {
                             pthread_setname_np(pthread_self(), "lsp-in-pump");
                             auto done = platform::run_thread_body(START_UP_LOG_TARGET, "lsp-in-pump", [&] {
                               input_pump_main(std::move(incoming), main_tx, std::move(selection));
                             });
                             // The sender lives in the outer closure and is only lent to the
                             // pump's body, so the channel is still open here. The failure is
                             // therefore recorded before the loop can see the channel close.
                             if (!done) {
                               std::lock_guard lock(pump_failure->mutex);
                               pump_failure->failure = done.failure();
                             }
                           });
  if (!pump) return pump.failure();
  pump->detach();

  const ClientFlags& flags = settings->flags;
  // The client watches files when it supports dynamic registration; otherwise the server starts
  // its own watcher further down. Only one of the two is set up, so a change is not reported
  // twice.
  if (settings->dynamic_watcher_registration) {
    Json watchers = Json::array();
    for (const char* glob : {"**/*.lua", "**/.orvanerc.json", "**/*.xml", "**/*.toc"}) {
      watchers.push_back({{"globPattern", glob}});
    }
    connection.request(RequestId("register-file-watchers"), "client/registerCapability",
                       {{"registrations",
                         Json::array({{{"id", "orvanerc-watcher"},
                                       {"method", "workspace/didChangeWatchedFiles"},
                                       {"registerOptions", {{"watchers", watchers}}}}})}});
  }
  // A string token, while the reanalysis phase takes its tokens from a number counter, so the two
  // kinds of progress cannot be mixed up.
  const Json token = "orvane_ls/loading";
  if (flags.work_done_progress) {
    connection.request(RequestId(0), "window/workDoneProgress/create", {{"token", token}});
    connection.notify("$/progress", {{"token", token},
                                     {"value",
                                      {{"kind", "begin"},
                                       {"title", "orvane_ls: Loading"},
                                       {"message", "Loading stubs and scanning workspace..."},
                                       {"percentage", 0},
                                       {"cancellable", false}}}});
  }

  ServerState state;
  state.services = std::move(options.services);
  state.workspace_folders = resolve_workspace_folders(*settings, [](std::string_view uri) {
    return document_path(uri);
  });
  state.roots = drop_nested_roots(state.workspace_folders);
  if (!state.roots.empty()) state.primary_root = state.roots.front();
  if (state.roots.size() >= 2) {
    std::string list;
    // The first root gets only an opening quote, later ones a comma before it: roots /a and /b
    // give "/a", "/b".
    for (const auto& r : state.roots) list += (list.empty() ? "\"" : ", \"") + r.string() + "\"";
    platform::log_info(START_UP_LOG_TARGET, "Scanning {} workspace folders: [{}]", state.roots.size(), list);
  } else if (state.roots.empty()) {
    platform::log_warn(START_UP_LOG_TARGET,
                       "No workspace root resolved from rootUri or workspaceFolders; cross-file analysis "
                       "(classes, globals) will be unavailable");
  }
  if (!settings->dynamic_watcher_registration) {
    // A watcher that does not start is no failure: the server goes on without file events of its
    // own.
    if (auto watcher = file_watcher::FileWatcher::start()) {
      watcher->set_watched_folders(state.roots);
      // The event output is moved out while the watcher is still whole; the next line moves the
      // watcher itself away.
      state.watcher_events = std::move(watcher->output());
      state.watcher = std::make_shared<file_watcher::FileWatcher>(std::move(*watcher));
    }
  }
  // The stub store loads while the workspace is walked; the stub files are written on the side.
  std::optional<workspace::StubsResult<workspace::LoadedStubs>> stubs;
  // Declared before stub_loader, like stubs, so both are destroyed after it. An early return then
  // joins the thread while the variables it writes to still exist.
  std::optional<platform::Failure> stub_panic;
  auto stub_thread = start_thread(options.start_thread, "stub loading", SPAWN_REFUSED,
                                  [provider = state.services.stubs, &stubs, &stub_panic] {
                                    auto loaded = platform::run_thread_body(START_UP_LOG_TARGET, "stub loading", [&] {
                                      stubs.emplace(provider ? provider->load_stubs()
                                                             : workspace::empty_loaded_stubs());
                                    });
                                    if (!loaded) stub_panic = loaded.failure();
                                  });
  if (!stub_thread) return stub_thread.failure();
  JoinedThread stub_loader{std::move(*stub_thread)};
  if (state.services.stubs) {
    // The writer holds its own copy of the provider handle and refers to none of this function's
    // locals, which is why it can be detached while the loader has to be joined.
    auto writer = start_thread(options.start_thread, "stub writing", SPAWN_REFUSED, [provider = state.services.stubs] {
      (void)platform::run_thread_body(START_UP_LOG_TARGET, "stub writing", [&] { provider->materialize_stub_files(); });
    });
    if (!writer) return writer.failure();
    writer->detach();
  }
  const auto scan_clock = SteadyClock::now();
  if (!state.roots.empty()) state.scan = state.services.indexer->collect_workspace_files(state.roots);
  // Until this join the loader may still be writing stubs and stub_panic, so neither is read
  // earlier. The join also makes its writes visible here without a lock.
  stub_loader.join();
  // Either sign is enough: a recorded failure, or no result stored at all. A load that finished
  // with an error is a different case, handled next.
  if (stub_panic || !stubs) return platform::fail(std::string(STUB_PANIC));
  if (!stubs->ok()) {
    // The server does not run on a broken install; ended here, not on the loading thread.
    platform::log_error(engine::pre_globals::blob::STUB_LOADING_LOG_TARGET, "Fatal: {}", stubs->error().text());
    platform::end_process(1);
  }
  // Comes before the index build, which takes the stub index and the global creators as inputs;
  // the config is loaded next because the build reads it too.
  state.adopt_stubs(std::move(*stubs).value());
  state.config = state.services.config_loader->load(state.scan, nullptr);
  if (const auto* hooks = platform::memory_hooks()) {
    // Freed memory goes back at once until the main loop settles.
    workspace::release_worker_memory();
    if (hooks->set_eager_purge) hooks->set_eager_purge(true);
  }
  std::size_t indexed_files = 0;
  if (!state.roots.empty()) {
    auto index = state.services.indexer->build_workspace_index(
        state.scan, state.config.get(), workspace::IndexBuildInputs{&state.stub_index, &state.global_creators, state.open_texts});
    indexed_files = index.files;
    adopt_workspace_index(state, std::move(index));
  } else {
    // No files, but the stub index's globals still name callbacks and triggers.
    state.refresh_merged_tables();
  }
  platform::log_debug(START_UP_LOG_TARGET, "Scanned workspace in {} ({} files)",
                      platform::duration_text(SteadyClock::now() - scan_clock), indexed_files);
  if (flags.work_done_progress) {
    connection.notify("$/progress", {{"token", token},
                                     {"value",
                                      {{"kind", "report"},
                                       {"message", "Building index..."},
                                       {"percentage", 75},
                                       {"cancellable", false}}}});
  }
  // The stub store serves as the globals until the rebuild below replaces them. If that rebuild
  // fails, it returns without touching them, and the server runs on the stubs alone.
  state.workspace_globals = state.stub_store;
  // Plug-ins are loaded before the rebuild, so they are already in the state it builds from.
  if (auto paths = state.config->plugin_paths(); !paths.empty() && state.services.plugins) {
    state.plugins = state.services.plugins->load_plugins(paths, state.config->config_set(), true);
  }
  const auto rebuild_clock = SteadyClock::now();
  state.rebuild_workspace_globals();
  platform::log_debug(START_UP_LOG_TARGET, "Rebuilt workspace index in {}",
                      platform::duration_text(SteadyClock::now() - rebuild_clock));
  workspace::release_worker_memory();
  if (flags.work_done_progress) {
    connection.notify("$/progress", {{"token", token}, {"value", {{"kind", "end"}, {"message", "Ready"}}}});
  }
  // Run in isolation and with the result dropped: a failure while reporting config problems does
  // not keep the server from starting.
  workspace::run_isolated(workspace::IsolationPhase::other("reporting what's wrong with the config files"), std::nullopt,
               [&] { report_config_problems(connection, state); });
  const LoopEnd end = run_main_loop(connection, state, flags, options.loop);
  if (end == LoopEnd::ExitWithoutShutdown) return platform::fail("the client sent `exit` without `shutdown` first");
  // A closed channel looks the same to the loop whether the client left or the pump broke. Without
  // a recorded failure this counts as a normal end and the function returns success.
  if (end == LoopEnd::ClientGone) {
    // The loop saw its channel close; a failed pump is why, not the client.
    std::lock_guard lock(pump_failure->mutex);
    if (pump_failure->failure) return platform::fail("the message pump failed: " + pump_failure->failure->message);
  }
  return {};
}

}  // namespace orvane::server::lsp
