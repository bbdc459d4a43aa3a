// Completion inside a string literal: the string values the surrounding code expects.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The values of the type on the other side of an `==` or `~=`, or of the parameter the literal
// is passed for (its checked type, annotation, alias, event names, overloads, class names
// for a generic), or of a callback registry's events. Each item replaces the literal's text
// after its opening quote. None when no source yields values.
std::optional<std::vector<CompletionItem>> complete_string_values(const FileAnalysis& file,
                                                                  const syntax::SyntaxTree& tree,
                                                                  std::string_view source, TextSize offset,
                                                                  const syntax::SyntaxToken& string);

// The name of a generic written in backticks (`T`), under non-nil wrappers or as a union's
// first such member; none otherwise.
std::optional<std::string> backtick_generic_name(const annotations::AnnotationType& annotation);

}  // namespace orvane::engine::analysis::queries
