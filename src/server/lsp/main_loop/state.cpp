// Resetting an open document after an edit that could not be applied.
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {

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
