// The index upkeep over the state's per-file tables; each operation is one call to its own
// free function so the operations can grow apart.
#include "server/lsp/main_loop/globals_inputs.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/rebuild/open_file_update.hpp"
#include "server/lsp/seams/workspace_upkeep.hpp"

namespace orvane::server::lsp {
namespace {

class IndexUpkeep final : public WorkspaceUpkeep {
 public:
  void apply_display_refresh(DisplayRefreshResult, OpenDocuments&, ServerState& state,
                             const ClientFlags&) const override {
    state.display_refresh_running = false;
  }
  void spawn_display_refresh(ServerState& state, platform::Sender<DisplayRefreshResult>,
                             platform::Sender<std::monostate>) const override {
    state.display_refresh_wanted = false;
    state.display_refresh_paths.clear();
  }
  void collect_open_document_references(const OpenDocuments&, ServerState&) const override {}
  void spawn_crossfile_check(ServerState& state, platform::Sender<CrossFileResult>,
                             platform::Sender<std::monostate>) const override {
    state.crossfile_wanted = false;
  }
  bool apply_crossfile_result(ServerState& state, CrossFileResult) const override {
    state.crossfile_running = false;
    return false;
  }
  void apply_warm_crossfile(ServerState&, std::any) const override {}
  std::set<std::string> affected_names(const ServerState&, std::set<std::string> changed) const override {
    return changed;
  }
  std::shared_ptr<const PreResolvedGlobals> build_workspace_globals(const ServerState& state) const override {
    return lsp::build_workspace_globals(state.collect_globals_inputs());
  }
  IndexUpdate update_open_file(ServerState& state, const std::filesystem::path& path,
                               const DocumentAnalysis& analysis) const override {
    return update_open_file_index(state, path, analysis);
  }
};

}  // namespace

std::shared_ptr<const WorkspaceUpkeep> make_index_upkeep() {
  return std::make_shared<IndexUpkeep>();
}

}  // namespace orvane::server::lsp
