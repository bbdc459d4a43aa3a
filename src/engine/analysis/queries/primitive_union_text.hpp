// The compact text of a union of primitive types: "string", "number", "boolean", nil as "?".
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/value_type.hpp"

namespace orvane::engine::analysis::queries {

// Members only nil, boolean, number and string (literals included): the parts in the
// fixed order string, number, boolean, each once, joined " | ", nil adding "?"
// ("(...)?" around several parts). Anything else, or no part, gives no text.
std::optional<std::string> primitive_union_text(std::span<const core::ValueType> members);

}  // namespace orvane::engine::analysis::queries
