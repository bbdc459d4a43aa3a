// Only an analysis of exactly the indexed text is collected: the definitions come from the
// index's scan of that text, and offsets from another text would name the wrong functions.
#include "server/lsp/crossfile/open_document_references.hpp"

#include <map>
#include <vector>

#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/uri.hpp"
#include "workspace/failure_isolation.hpp"

namespace orvane::server::lsp {

std::optional<engine::diagnostics::FunctionReferences> guard_collect_references(
    const std::filesystem::path& path, const DocumentAnalysis& analysis,
    const engine::diagnostics::FunctionDefinitions& definitions) {
  return workspace::run_isolated(workspace::IsolationPhase::other(COLLECTING_REFERENCES_PHASE), path, [&] {
    return engine::diagnostics::collect_function_references(*analysis.file, definitions);
  });
}

void collect_open_document_references(const OpenDocuments& documents, ServerState& state) {
  // The documents map hashes its keys; path order keeps the collection (and the order of
  // any failure reports) the same from run to run.
  std::map<std::string, const OpenDocument*> in_order;
  for (const auto& [uri, document] : documents) in_order.emplace(uri, &document);

  for (const auto& [uri, document] : in_order) {
    const std::shared_ptr<const DocumentAnalysis>& analysis = document->analysis;
    if (!analysis || !analysis->file || document->dirty) continue;
    const std::optional<std::string> path = uri_to_file_path(uri);
    if (!path) continue;
    const auto indexed = state.shared_texts_by_file.find(*path);
    if (indexed == state.shared_texts_by_file.end() || !indexed->second) continue;
    const std::shared_ptr<const std::string>& text = indexed->second;
    const auto known = state.open_document_references.find(*path);
    if (known != state.open_document_references.end() && known->second.collected_from(text, analysis)) continue;
    if (document->text != *text) continue;

    engine::diagnostics::FunctionDefinitions definitions;
    if (const auto globals = state.globals_by_file.find(*path); globals != state.globals_by_file.end()) {
      definitions = engine::diagnostics::collect_file_function_definitions(globals->second);
    }
    std::optional<engine::diagnostics::FunctionReferences> record =
        guard_collect_references(*path, *analysis, definitions);
    state.open_document_references[*path] = OpenDocumentReferenceSource{text, analysis};
    if (!record) continue;
    state.pending_reference_files.erase(*path);
    engine::diagnostics::update_file_references(state.references_by_file, *path, std::move(*record));
    state.crossfile_wanted = true;
  }
}

}  // namespace orvane::server::lsp
