// Completion inside a `---` doc comment: tag names, the function skeleton, tag arguments.
#pragma once

#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// `text` is the comment's text from its start up to the cursor; `snippets` allows snippet
// insert texts. An empty list when the text fits no case.
std::vector<CompletionItem> complete_annotation_comment(const FileAnalysis& file, std::string_view text,
                                                        const syntax::SyntaxToken& comment, bool snippets);

}  // namespace orvane::engine::analysis::queries
