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
