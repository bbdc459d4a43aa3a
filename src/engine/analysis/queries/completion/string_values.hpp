// Completion inside a string literal: the string values the surrounding code expects.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The values for the String token `string` that holds the character before `offset`; none
// when no source of expected values applies.
std::optional<std::vector<CompletionItem>> complete_string_values(const FileAnalysis& file,
                                                                  const syntax::SyntaxTree& tree,
                                                                  std::string_view source, TextSize offset,
                                                                  const syntax::SyntaxToken& string);

}  // namespace orvane::engine::analysis::queries
