// The text of a table type with a key and a value type: "table<K, V>" or the array form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

// The value (and a shown key) at depth + 1. The key is shown when the flag is set or it
// is not `number`; otherwise "V[]", or "(V)[]" for a union, intersection or function.
std::string table_text(const AnalysisData& data, const std::optional<core::ValueType>& key,
                       const core::ValueType& value, bool key_shown, std::uint64_t depth);
// The same with key and value written by type_text_with_bindings.
std::string table_text_with_bindings(const AnalysisData& data, const std::optional<core::ValueType>& key,
                                     const core::ValueType& value, bool key_shown, std::uint64_t depth,
                                     const GenericBindings& bindings);

// Whether an array element is put in parentheses before "[]" (case-insensitive
// wrappers looked through).
bool element_needs_parentheses(const core::ValueType& element);

}  // namespace orvane::engine::analysis::queries
