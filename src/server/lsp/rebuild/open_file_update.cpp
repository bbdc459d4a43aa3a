// The open-document entry to the incremental rebuild.
#include "server/lsp/rebuild/open_file_update.hpp"

#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/rebuild/rebuild_cross_file_index.hpp"

namespace orvane::server::lsp {

// Rebuilds the index from the document's tree and replaces the workspace globals only when the
// resulting scope is not Unchanged, which rebuilt reports; an analysis without a tree returns a
// default result and leaves the state untouched.
IndexUpdate update_open_file_index(ServerState& state, const std::filesystem::path& path,
                                   const DocumentAnalysis& analysis) {
  if (!analysis.tree) return {};
  IndexUpdate out;
  out.scope = rebuild_cross_file_index(state, path, *analysis.tree);
  if (out.scope.kind != workspace::WarmScope::Kind::Unchanged) {
    state.rebuild_workspace_globals();
    out.rebuilt = true;
  }
  return out;
}

}  // namespace orvane::server::lsp
