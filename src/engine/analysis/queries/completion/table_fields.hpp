// Completion inside a table constructor whose table is expected to be of some classes: the
// fields of those classes that the constructor does not hold yet.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// None when the cursor is in no such constructor or no field is left to offer.
std::optional<std::vector<CompletionItem>> complete_table_fields(const FileAnalysis& file,
                                                                 const syntax::SyntaxTree& tree,
                                                                 std::string_view source, TextSize offset);

// The item for one candidate field; none for a field the literal has, a method (first
// parameter `self`) or a name the lower-case prefix does not begin.
std::optional<CompletionItem> table_field_completion_item(std::string_view name, const FieldInfo& field,
                                                          const StringSet& literal_fields, const FileAnalysis& file,
                                                          std::string_view prefix);

}  // namespace orvane::engine::analysis::queries
