// The display refresh: building on its own thread, adoption on the main loop.
#include "server/lsp/background/display_refresh.hpp"

#include <chrono>
#include <thread>
#include <utility>

#include "engine/analysis/deferred/deferred_state.hpp"
#include "platform/duration_text.hpp"
#include "platform/guard.hpp"
#include "platform/invariant.hpp"
#include "platform/log.hpp"
#include "server/lsp/background/rebase_analysis.hpp"
#include "workspace/background/store_shape.hpp"
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {
namespace {

constexpr std::string_view REBUILD_TARGET = "orvane_lsp::lsp::main_loop::rebuild";

using Clock = std::chrono::steady_clock;

// Compares addresses, not contents: true only if the analysis was made from this very store.
bool made_with(const OpenDocument& document, const workspace::PreResolvedGlobals* store) {
  return document.analysis && document.analysis->file && document.analysis->file->shared.get() == store;
}

// A document without an analysis has read nothing yet, so it is never a reader of the changed
// files.
bool reads_any(const OpenDocument& document, const std::set<std::string>& paths) {
  if (!document.analysis) return false;
  for (const auto& path : document.analysis->files_read) {
    if (paths.contains(path)) return true;
  }
  return false;
}

// The refreshed layer shares the current one's cross-file cache; it is not shared yet, so
// the adoption is still allowed.
workspace::StoreRef share_deferred_state(const workspace::StoreRef& refreshed, const workspace::PreResolvedGlobals& current) {
  auto state = current.deferred_state.get();
  if (!state) return refreshed;
  const_cast<workspace::PreResolvedGlobals&>(*refreshed).deferred_state.adopt(std::move(state));
  return refreshed;
}

}  // namespace

// Body of the detached thread; it works on its arguments and leaves ServerState alone. A failed
// build still sends a result, with a null index, because apply_display_refresh is what clears
// display_refresh_running. The result is sent before the wake, so a woken loop finds it waiting.
void display_refresh_main(GlobalsBuild build, std::chrono::nanoseconds snapshot_time,
                          std::weak_ptr<const workspace::PreResolvedGlobals> base, std::set<std::string> changed_paths,
                          platform::Sender<DisplayRefreshResult> results, platform::Sender<std::monostate> wake) {
  const auto start = Clock::now();
  auto built = platform::run_guarded("display refresh", [&] { return build(); });
  const auto build_time = Clock::now() - start;
  DisplayRefreshOutcome outcome;
  // A build that returns a null index counts as failed, like one that throws.
  if (built.ok() && built.value()) {
    outcome.index = std::move(built).value();
  } else {
    platform::log_error(REBUILD_TARGET, "Display refresh: building the cross-file index panicked");
  }
  platform::log_debug(REBUILD_TARGET, "Display refresh: inputs snapshotted in {}, cross-file index built in {}",
                      platform::duration_text(snapshot_time), platform::duration_text(build_time));
  outcome.base = std::move(base);
  // The paths travel with a failed outcome too, so that they can be handed back to the state.
  outcome.changed_paths = std::move(changed_paths);
  (void)results.send(DisplayRefreshResult{std::move(outcome)});
  (void)wake.send(std::monostate{});
}

void spawn_display_refresh(ServerState& state, const GlobalsSnapshot& snapshot,
                           platform::Sender<DisplayRefreshResult> results, platform::Sender<std::monostate> wake) {
  state.display_refresh_wanted = false;
  state.display_refresh_running = true;
  const auto start = Clock::now();
  // The snapshot reads the state, so it is taken here on the caller's thread; only the build it
  // returns moves to the new one.
  GlobalsBuild build = snapshot(state);
  const auto snapshot_time = Clock::now() - start;
  // Weak, so a running refresh does not keep a replaced store alive.
  std::weak_ptr<const workspace::PreResolvedGlobals> base = state.workspace_globals;
  // Leaves the set empty, so paths that change during the build collect for the next refresh.
  std::set<std::string> changed_paths = std::exchange(state.display_refresh_paths, {});
  // The std::thread constructor throws when the system cannot start a thread.
  auto started = platform::run_guarded("display refresh thread", [&] {
    std::thread(display_refresh_main, std::move(build), snapshot_time, std::move(base), std::move(changed_paths),
                std::move(results), std::move(wake))
        .detach();
  });
  if (!started.ok()) platform::invariant_stop("could not start the display refresh thread: " + started.failure().message);
}

// Adopts a finished refresh, or gives it up in one of three ways: the build failed, another store
// was installed meanwhile, or the new index differs in shape. Only a refresh that passes all three
// tests touches the documents' analyses in place.
void apply_display_refresh(DisplayRefreshResult result, OpenDocuments& documents, ServerState& state,
                           const ClientFlags& flags) {
  state.display_refresh_running = false;
  auto* outcome = std::any_cast<DisplayRefreshOutcome>(&result.payload);
  if (!outcome) return;
  if (!outcome->index) {
    // The paths wait for the next refresh.
    state.display_refresh_paths.merge(outcome->changed_paths);
    return;
  }
  // Holding the locked pointer also keeps `current` below alive after state.workspace_globals is
  // replaced.
  workspace::StoreRef base = outcome->base.lock();
  if (!base || base != state.workspace_globals) {
    platform::log_debug(REBUILD_TARGET, "Display refresh: discarded, a rebuild replaced its index");
    return;
  }
  const workspace::PreResolvedGlobals& current = *state.workspace_globals;
  // Existing analyses can be carried over only if the two stores have the same shape. Otherwise
  // the refreshed index is dropped, the globals are rebuilt, and every analysed document is marked
  // dirty.
  if (!workspace::same_store_shape(*outcome->index, current)) {
    platform::log_warn(REBUILD_TARGET,
                       "Display refresh: rebuilt index differs from the current one beyond display text ({} vs {} "
                       "entries); rebuilding",
                       workspace::shape_text(workspace::store_shape(*outcome->index)),
                       workspace::shape_text(workspace::store_shape(current)));
    state.rebuild_workspace_globals();
    for (auto& [uri, document] : documents) {
      if (document.analysis) document.dirty = true;
    }
    if (flags.diagnostic_refresh) state.deferred_full_warm = true;
    return;
  }

  workspace::StoreRef refreshed = share_deferred_state(outcome->index, current);
  // Analyses made with the current store are moved onto the refreshed one without a new analysis;
  // those from another store stay as they are.
  for (auto& [uri, document] : documents) {
    if (made_with(document, &current)) document.analysis = rebase_analysis(*document.analysis, refreshed);
  }
  // The deferred state came over from the current store, so it must be told which files changed
  // before the refreshed store is installed.
  if (auto deferred = refreshed->deferred_state.get()) {
    for (const auto& path : outcome->changed_paths) deferred->invalidate_file(path);
  }
  bool marked = false;
  // Rebasing is not enough for documents that read a changed file. If a.php changed and one of two
  // open documents read it, that one becomes dirty and the other keeps its rebased analysis.
  for (auto& [uri, document] : documents) {
    if (document.analysis && reads_any(document, outcome->changed_paths)) {
      document.dirty = true;
      marked = true;
    }
  }
  state.workspace_globals = std::move(refreshed);
  state.crossfile_wanted = true;
  // The generation moves on only if some document was marked; crossfile_wanted is set either way.
  if (marked) state.bump_generation();
}

}  // namespace orvane::server::lsp
