// An open document's analysis that reads the declarations its own text makes.
#include "server/lsp/main_loop/open_document_analysis.hpp"

#include "syntax/parser.hpp"

namespace orvane::server::lsp {

std::pair<std::shared_ptr<const DocumentAnalysis>, IndexUpdate> analyze_open_document(
    ServerState& state, const std::optional<std::filesystem::path>& path, const std::string& text, bool index) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  IndexUpdate update;
  if (index && path) {
    // The index (and the workspace globals it rebuilds) learns the text's declarations before
    // the analysis reads them: analysed first, a renamed method's callers read the old name.
    DocumentAnalysis parsed;
    parsed.tree = tree;
    update = state.services.upkeep->update_open_file(state, *path, parsed);
  }
  auto analysis = state.services.analyzer->analyze_parsed(path.value_or(std::filesystem::path()), text, std::move(tree),
                                                          state.config.get(), state.workspace_globals,
                                                          state.main_loop_plugins());
  return {std::move(analysis), std::move(update)};
}

}  // namespace orvane::server::lsp
