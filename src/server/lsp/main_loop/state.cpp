// Resetting an open document after an edit that could not be applied, and rebuilding the
// workspace globals.
#include "server/lsp/main_loop/state.hpp"

#include <utility>

#include "platform/log.hpp"
#include "server/lsp/main_loop/globals_basis.hpp"
#include "workspace/config/config_with_set.hpp"
#include "workspace/failure_isolation.hpp"

namespace orvane::server::lsp {
namespace {

// Replaces the state's workspace globals and config, hands out views of both, and clears an open
// document whose edit failed. A rebuild swaps in the new layer, asks for the refreshes that follow
// and bumps the generation, by which documents analysed earlier are seen to be stale.
constexpr std::string_view STATE_LOG_TARGET = "orvane_lsp::lsp::main_loop::state";

}  // namespace

void ServerState::rebuild_workspace_globals() {
  auto built = workspace::run_isolated(workspace::IsolationPhase::rebuilding_index(), std::nullopt,
                            [&] { return services.upkeep->build_workspace_globals(*this); });
  // A failed build leaves the old globals, their basis and the generation as they were.
  if (!built) return;
  if (platform::log_enabled(platform::LogLevel::Debug, STATE_LOG_TARGET) && *built) {
    const workspace::PreResolvedGlobals& layer = **built;
    platform::log_debug(STATE_LOG_TARGET,
                        "Workspace globals built; edited stub entries: {} scopes, {} symbols, {} functions, {} exprs, "
                        "{} tables",
                        layer.scopes.copy_count(), layer.symbols.copy_count(), layer.functions.copy_count(),
                        layer.exprs.copy_count(), layer.tables.copy_count());
  }
  // Captured before the new layer is moved into the state below, since built no longer holds it
  // afterwards.
  if (std::optional<GlobalsBasis> basis = capture_globals_basis(*this, *built)) {
    globals_basis = std::make_shared<const GlobalsBasis>(std::move(*basis));
  } else {
    globals_basis.reset();
  }
  // Nothing on the loop reads the replaced layer again; readers elsewhere hold their own reference.
  released_layers->release(std::exchange(workspace_globals, std::move(*built)));
  // A full refresh covers whatever single paths were waiting, so those narrower requests are
  // dropped.
  refresh_all = true;
  display_refresh_wanted = false;
  display_refresh_paths.clear();
  crossfile_wanted = true;
  bump_generation();
}

void ServerState::replace_config_set(engine::config::ConfigSet set) {
  config = workspace::view_with_config_set(config, std::move(set));
}

std::shared_ptr<const engine::config::ConfigSet> ServerState::shared_config_set() const {
  if (!config) return {std::shared_ptr<const engine::config::ConfigSet>(), &workspace::ConfigView::empty_config_set()};
  // Points at the set inside the config while sharing ownership of the whole config, so the set
  // outlives a later replacement. Without a config, the pointer owns nothing and refers to the
  // common empty set.
  return {config, &config->config_set()};
}

AnalysisPlugins ServerState::main_loop_plugins() const {
  AnalysisPlugins out{loaded_plugin_codes(plugins)};
  out.host = services.plugins.get();
  // Borrowed pointers into the state: they hold only while the state lives and its plug-ins are
  // not replaced.
  if (plugins) out.loaded = &*plugins;
  return out;
}

void OpenDocument::reset_after_failed_edit() {
  pending_text.reset();
  analysis.reset();
  // Not left dirty, so the reanalysis phase passes the document by until something marks it again.
  dirty = false;
  edit_lines.reset();
  edit_span = ChangedRegion{};
  cached_diagnostics.reset();
  toc.reset();
  excluded = false;
  analysis_failed = ANALYSIS_FAILED_RESET;
}

}  // namespace orvane::server::lsp
