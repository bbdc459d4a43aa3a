// Completion inside a "---" doc comment: tags, and names and types after a tag.
#pragma once

#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// `text` is the comment token's text from its start up to the cursor; `snippets` allows
// snippet insert texts.
std::vector<CompletionItem> complete_annotation_comment(const FileAnalysis& file, std::string_view text,
                                                        const syntax::SyntaxToken& comment, bool snippets);

}  // namespace orvane::engine::analysis::queries
