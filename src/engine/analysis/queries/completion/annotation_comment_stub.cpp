// Stand-in for doc-comment completion until its contexts are built: offers nothing.
#include "engine/analysis/queries/completion/annotation_comment.hpp"

namespace orvane::engine::analysis::queries {

std::vector<CompletionItem> complete_annotation_comment(const FileAnalysis&, std::string_view,
                                                        const syntax::SyntaxToken&, bool) {
  return {};
}

}  // namespace orvane::engine::analysis::queries
