// The display refresh: new workspace globals built off the main loop for edits that changed
// only display texts, adopted only when still based on the current index and of its shape.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "platform/channel.hpp"
#include "server/lsp/client_flags.hpp"
#include "server/lsp/seams/workspace_upkeep.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"

namespace orvane::server::lsp {

// What the refresh thread sends back, as the payload of a `DisplayRefreshResult`.
struct DisplayRefreshOutcome {
  // None when the build failed.
  workspace::StoreRef index;
  // The index current when the refresh started; held weakly so a rebuild can let it go.
  std::weak_ptr<const workspace::PreResolvedGlobals> base;
  // The files whose texts changed without a declaration change, taken at the start.
  std::set<std::string> changed_paths;
};

// A build that owns its inputs and may run on any thread; it may throw.
using GlobalsBuild = std::function<workspace::StoreRef()>;
// Takes the inputs of a build from the state, on the main loop.
using GlobalsSnapshot = std::function<GlobalsBuild(const ServerState&)>;

// Clears `display_refresh_wanted`, sets `display_refresh_running`, takes the inputs and the
// changed paths and starts an unnamed, detached thread that builds and then sends exactly one
// result and one wake message.
void spawn_display_refresh(ServerState& state, const GlobalsSnapshot& snapshot,
                           platform::Sender<DisplayRefreshResult> results, platform::Sender<std::monostate> wake);

// The thread's body, apart for tests: builds, logs, sends the result, then the wake message.
void display_refresh_main(GlobalsBuild build, std::chrono::nanoseconds snapshot_time,
                          std::weak_ptr<const workspace::PreResolvedGlobals> base, std::set<std::string> changed_paths,
                          platform::Sender<DisplayRefreshResult> results, platform::Sender<std::monostate> wake);

// Clears `display_refresh_running`, then adopts, discards or distrusts the result.
void apply_display_refresh(DisplayRefreshResult result, OpenDocuments& documents, ServerState& state,
                           const ClientFlags& flags);

}  // namespace orvane::server::lsp
