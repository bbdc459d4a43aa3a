// The completion request at one byte offset of an analysed file: decides which context
// answers (expression strings, string values, doc comments, members, names in scope).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The character before the cursor is at offset - 1. None when nothing is offered there
// (offset 0 or past the text included). The thread's query context is the previous one
// again on return, by a stop too.
std::optional<std::vector<CompletionItem>> complete_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                       TextSize offset, std::string_view source, bool no_snippets,
                                                       bool no_call_snippets);

}  // namespace orvane::engine::analysis::queries
