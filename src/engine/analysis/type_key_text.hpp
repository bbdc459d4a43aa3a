// Short canonical texts of value types that key repeated shapes (not the text
// shown to users), and the plain Lua type name of a simple type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// "_" for no type; "?" from depth 9 on (which also ends self-referencing tables).
std::string type_key_text(const AnalysisData& data, const core::ValueType* type, std::uint32_t depth);
inline std::string type_key_text(const AnalysisData& data, const std::optional<core::ValueType>& type,
                                 std::uint32_t depth) {
  return type_key_text(data, type ? &*type : nullptr, depth);
}

std::optional<std::string> simple_type_name(const AnalysisData& data, const core::ValueType& type);

}  // namespace orvane::engine::analysis
