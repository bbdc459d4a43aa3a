// An open document's analysis that reads the declarations its own text makes.
#include "server/lsp/main_loop/open_document_analysis.hpp"

namespace orvane::server::lsp {

std::pair<std::shared_ptr<const DocumentAnalysis>, IndexUpdate> analyze_open_document(
    ServerState& state, const std::optional<std::filesystem::path>& path, const std::string& text, bool index) {
  auto analyze = [&] {
    return state.services.analyzer->analyze(path.value_or(std::filesystem::path()), text, state.config.get(),
                                            state.workspace_globals, state.main_loop_plugins());
  };
  auto analysis = analyze();
  IndexUpdate update;
  if (index && path) {
    update = state.services.upkeep->update_open_file(state, *path, *analysis);
    if (update.rebuilt) analysis = analyze();
  }
  return {std::move(analysis), std::move(update)};
}

}  // namespace orvane::server::lsp
