// The hover of a declared type name: "(class) " or "(enum) " with the class block and its
// documentation, "(alias) " with the alias's definition; and the same for a type name
// written inside a doc comment.
#pragma once

#include <optional>
#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/hover_result.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The class (the file's over the store's), else the alias, else the generic alias of that
// name; none for any other name.
std::optional<HoverResult> hover_declaration_header(const FileAnalysis& file, std::string_view name);

// The header of the word under the offset inside a doc-comment annotation.
std::optional<HoverResult> annotation_type_header_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                     TextSize offset);

}  // namespace orvane::engine::analysis::queries
