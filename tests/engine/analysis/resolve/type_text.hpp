// Test helper: the debug text of a rule's answer, "None" for no type.
#pragma once

#include <optional>
#include <string>

#include "core/value_type.hpp"

namespace orvane::engine::analysis::testing {

inline std::string type_text(const std::optional<core::ValueType>& type) { return core::to_debug_string(type); }

}  // namespace orvane::engine::analysis::testing
