// Stand-in for string-value completion until its contexts are built: offers nothing.
#include "engine/analysis/queries/completion/string_values.hpp"

namespace orvane::engine::analysis::queries {

std::optional<std::vector<CompletionItem>> complete_string_values(const FileAnalysis&, const syntax::SyntaxTree&,
                                                                  std::string_view, TextSize,
                                                                  const syntax::SyntaxToken&) {
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
