// The "Annotate function" item: a documentation skeleton for the undocumented function below
// a `---` comment.
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// A summary line, a `---@param` line per parameter (its inferred type, or "any") and a
// `---@return` line per known return type, replacing the comment from its start. None when
// the block above already documents parameters, returns, generics or overloads, when no
// function follows directly, or when there is nothing to document.
std::optional<CompletionItem> annotate_function_snippet(const FileAnalysis& file, const syntax::SyntaxToken& comment,
                                                        bool snippets);

}  // namespace orvane::engine::analysis::queries
