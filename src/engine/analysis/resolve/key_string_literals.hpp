// The strings a key type stands for when it indexes a table.
#pragma once

#include <string>
#include <vector>

#include "core/value_type.hpp"

namespace orvane::engine::analysis::resolve {

// A string literal's text; a union's literals (through case-insensitive members).
// Empty when the key may be any string, or is no string at all.
std::vector<std::string> key_string_literals(const core::ValueType& type);

}  // namespace orvane::engine::analysis::resolve
