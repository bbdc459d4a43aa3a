// An open document's analysis that reads the declarations its own text makes.
#include "server/lsp/main_loop/open_document_analysis.hpp"

#include "server/lsp/rebuild/changed_lua_files.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "workspace/rebuild/change_tests.hpp"

namespace orvane::server::lsp {
namespace {

std::shared_ptr<const DocumentAnalysis> analyze_folded_text(ServerState& state,
                                                            const std::optional<std::filesystem::path>& path,
                                                            const std::string& text,
                                                            std::shared_ptr<const syntax::SyntaxTree> tree) {
  return state.services.analyzer->analyze_parsed(path.value_or(std::filesystem::path()), text, std::move(tree),
                                                 state.config.get(), state.workspace_globals,
                                                 state.main_loop_plugins());
}

IndexUpdate fold_open_text(ServerState& state, const std::filesystem::path& path,
                           const std::shared_ptr<const syntax::SyntaxTree>& tree) {
  // The index (and the workspace globals it rebuilds) learns the text's declarations before
  // the analysis reads them: analysed first, a renamed method's callers read the old name.
  DocumentAnalysis parsed;
  parsed.tree = tree;
  return state.services.upkeep->update_open_file(state, path, parsed);
}

}  // namespace

std::pair<std::shared_ptr<const DocumentAnalysis>, IndexUpdate> analyze_open_document(
    ServerState& state, const std::optional<std::filesystem::path>& path, const std::string& text, bool index) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  IndexUpdate update;
  if (index && path) update = fold_open_text(state, *path, tree);
  auto analysis = analyze_folded_text(state, path, text, std::move(tree));
  return {std::move(analysis), std::move(update)};
}

std::pair<std::shared_ptr<const DocumentAnalysis>, IndexUpdate> open_lua_document(
    ServerState& state, OpenDocuments& documents, bool diagnostic_refresh,
    const std::optional<std::filesystem::path>& path, const std::string& text) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  IndexUpdate update;
  if (path) {
    update = fold_open_text(state, *path, tree);
    if (!update.rebuilt && state.globals_by_file.contains(path->string())) {
      // Same declarations, yet other analyses may have read this file's body as the disk (or
      // the last indexed text) has it; line endings alone change nothing they read. Only
      // indexed files are read by other analyses.
      const std::uint64_t opened = workspace::hash_text_ignoring_line_endings(text);
      auto known = state.file_hashes.find(path->string());
      const std::uint64_t recorded =
          known != state.file_hashes.end()
              ? known->second
              : workspace::hash_text_ignoring_line_endings(
                    workspace::source_text_or_empty(syntax::read_source_file(*path)));
      if (opened != recorded) note_content_only_changes({*path}, documents, state, diagnostic_refresh);
    }
    state.pin_opened_file_text(*path);
  }
  auto analysis = analyze_folded_text(state, path, text, std::move(tree));
  return {std::move(analysis), std::move(update)};
}

}  // namespace orvane::server::lsp
