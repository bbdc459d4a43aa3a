// The index upkeep over the state's per-file tables; each operation is one call to its own
// free function so the operations can grow apart.
#include "server/lsp/background/display_refresh.hpp"
#include "server/lsp/crossfile/crossfile_check.hpp"
#include "server/lsp/crossfile/open_document_references.hpp"
#include "server/lsp/crossfile/warm_reference_merge.hpp"
#include "server/lsp/main_loop/globals_patch.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/rebuild/open_file_update.hpp"
#include "server/lsp/seams/workspace_upkeep.hpp"
#include "workspace/globals/globals_inputs.hpp"

namespace orvane::server::lsp {
namespace {

// The build inputs taken on the main loop with the record lists shared; the lists are copied
// where the build runs, so the main loop does not wait for them.
GlobalsBuild snapshot_globals_inputs(const ServerState& state) {
  auto snapshot = std::make_shared<workspace::WorkspaceGlobalsSnapshot>(state.share_globals_inputs());
  return [snapshot] { return workspace::build_workspace_globals(std::move(*snapshot).take()); };
}

class IndexUpkeep final : public WorkspaceUpkeep {
 public:
  void apply_display_refresh(DisplayRefreshResult result, OpenDocuments& documents, ServerState& state,
                             const ClientFlags& flags) const override {
    lsp::apply_display_refresh(std::move(result), documents, state, flags);
  }
  void spawn_display_refresh(ServerState& state, platform::Sender<DisplayRefreshResult> results,
                             platform::Sender<std::monostate> wake) const override {
    lsp::spawn_display_refresh(state, snapshot_globals_inputs, std::move(results), std::move(wake));
  }
  void collect_open_document_references(const OpenDocuments& documents, ServerState& state) const override {
    lsp::collect_open_document_references(documents, state);
  }
  void spawn_crossfile_check(ServerState& state, platform::Sender<CrossFileResult> results,
                             platform::Sender<std::monostate> wake) const override {
    lsp::spawn_crossfile_check(state, std::move(results), std::move(wake));
  }
  bool apply_crossfile_result(ServerState& state, CrossFileResult result) const override {
    return apply_crossfile_check_result(state, std::move(result));
  }
  void apply_warm_crossfile(ServerState& state, std::any data) const override {
    if (const auto* references = std::any_cast<workspace::WarmReferences>(&data)) merge_warm_references(state, *references);
  }
  std::set<std::string> affected_names(const ServerState& state, std::set<std::string> changed) const override {
    return state.affected_names(std::move(changed));
  }
  std::shared_ptr<const workspace::PreResolvedGlobals> build_workspace_globals(const ServerState& state) const override {
    // A rename the current layer can take is patched into a copy of it; anything else builds.
    if (auto patched = patch_workspace_globals(state)) return patched;
    return workspace::build_workspace_globals(state.collect_globals_inputs());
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
