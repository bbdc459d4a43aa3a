// The type text of one completion item, computed when the client resolves it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The detail for the item `label` with `data`: a member's field type, or a name's type
// from the innermost scope at the item's offset. None leaves the item as it is (keywords,
// string values, unknown receivers, offsets past the text).
std::optional<std::string> resolve_completion_item(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                   std::string_view label, const CompletionData& data);

}  // namespace orvane::engine::analysis::queries
