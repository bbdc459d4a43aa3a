// The least index upkeep: nothing to refresh or check, and no declaration ever changes.
#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/seams/workspace_upkeep.hpp"

namespace orvane::server::lsp {
namespace {

class InertWorkspaceUpkeep final : public WorkspaceUpkeep {
 public:
  void apply_display_refresh(DisplayRefreshResult, OpenDocuments&, ServerState& state,
                             const ClientFlags&) const override {
    state.display_refresh_running = false;
  }
  void spawn_display_refresh(ServerState& state, platform::Sender<DisplayRefreshResult>,
                             platform::Sender<std::monostate>) const override {
    // Without an index there are no display texts to refresh.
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
  // No index to build from: the layer is the stub store with the editor's texts and the
  // configuration attached, so on-demand cross-file analyses see what the editor sees.
  std::shared_ptr<const workspace::PreResolvedGlobals> build_workspace_globals(const ServerState& state) const override {
    const workspace::StoreRef& stubs = state.stub_store ? state.stub_store : workspace::empty_store();
    return workspace::store_with_editor_state(*stubs, state.open_texts, state.shared_config_set());
  }
  IndexUpdate update_open_file(ServerState&, const std::filesystem::path&, const DocumentAnalysis&) const override {
    return {};
  }
};

}  // namespace

std::shared_ptr<const WorkspaceUpkeep> make_inert_workspace_upkeep() {
  return std::make_shared<InertWorkspaceUpkeep>();
}

}  // namespace orvane::server::lsp
