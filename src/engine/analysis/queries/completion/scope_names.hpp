// Completion of names in scope and keywords, after a table constructor's expected fields.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The expected fields when the cursor is in such a constructor; else the one keyword a
// `while`, generic `for` or `if` head still lacks; else locals, globals and keywords.
std::optional<std::vector<CompletionItem>> complete_scope(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                          std::string_view source, TextSize offset,
                                                          bool call_snippets_allowed);

}  // namespace orvane::engine::analysis::queries
