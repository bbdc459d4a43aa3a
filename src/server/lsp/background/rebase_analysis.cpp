// Moving an open document's analysis onto a refreshed workspace layer.
#include "server/lsp/background/rebase_analysis.hpp"

#include "engine/analysis/store_rebase.hpp"

namespace orvane::server::lsp {

std::shared_ptr<const DocumentAnalysis> rebase_analysis(const DocumentAnalysis& analysis, workspace::StoreRef store) {
  auto rebased = std::make_shared<DocumentAnalysis>(analysis);
  if (analysis.file) {
    auto file = std::make_shared<engine::analysis::FileAnalysis>(*analysis.file);
    engine::analysis::refresh_shared_function_types(*file, std::move(store));
    rebased->file = std::move(file);
  }
  return rebased;
}

}  // namespace orvane::server::lsp
