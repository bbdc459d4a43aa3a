// The string values an expected type admits, read out of its type or its annotation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::queries {

// Appends the literal of a string-literal type, the values of a union's members in order,
// and those of a case-insensitive wrapper's inner type; any other type adds nothing.
void string_literal_values(const core::ValueType& type, std::vector<std::string>& out);

// The union of the string literals the file records for the alias an annotation names (a
// union's first member that names one; backtick and non-nil wrappers looked through).
std::optional<core::ValueType> alias_string_literals_of(const FileAnalysis& file,
                                                        const annotations::AnnotationType& annotation);

// The operand of a `keyof X` constraint text, trimmed; none for any other text.
std::optional<std::string> keyof_operand(std::string_view text);

// A union of string literals, in the given order.
core::ValueType string_literal_union(const std::vector<std::string>& values);

}  // namespace orvane::engine::analysis::queries
