// The hover of a string argument passed for a key-of parameter: the member the key names.
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/hover_result.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The String token at the offset (between two tokens, the left one) as a key of the table
// its key-of parameter names; none when it is no such key or the table does not declare it.
std::optional<HoverResult> keyof_hover_at(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset);

}  // namespace orvane::engine::analysis::queries
