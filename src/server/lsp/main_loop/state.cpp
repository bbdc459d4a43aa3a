// Resetting an open document after an edit that could not be applied, and rebuilding the
// workspace globals.
#include "server/lsp/main_loop/state.hpp"

#include "server/lsp/failure_reports.hpp"

namespace orvane::server::lsp {

void ServerState::rebuild_workspace_globals() {
  auto built = run_isolated(IsolationPhase::rebuilding_index(), std::nullopt,
                            [&] { return services.upkeep->build_workspace_globals(*this); });
  if (!built) return;
  workspace_globals = std::move(*built);
  refresh_all = true;
  display_refresh_wanted = false;
  display_refresh_paths.clear();
  crossfile_wanted = true;
  bump_generation();
}

std::shared_ptr<const engine::config::ConfigSet> ServerState::shared_config_set() const {
  if (!config) return {std::shared_ptr<const engine::config::ConfigSet>(), &ConfigView::empty_config_set()};
  return {config, &config->config_set()};
}

AnalysisPlugins ServerState::main_loop_plugins() const {
  AnalysisPlugins out{loaded_plugin_codes(plugins)};
  out.host = services.plugins.get();
  if (plugins) out.loaded = &*plugins;
  return out;
}

void OpenDocument::reset_after_failed_edit() {
  pending_text.reset();
  analysis.reset();
  dirty = false;
  edit_lines.reset();
  edit_span = ChangedRegion{};
  cached_diagnostics.reset();
  toc.reset();
  excluded = false;
  analysis_failed = ANALYSIS_FAILED_RESET;
}

}  // namespace orvane::server::lsp
