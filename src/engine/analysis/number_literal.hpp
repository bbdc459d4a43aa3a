// Lua number texts as values: decimal floats and 64-bit hexadecimal integers.
#pragma once

#include <optional>
#include <string_view>

namespace orvane::engine::analysis {

// One leading "-" negates; "0x"/"0X" takes a signed 64-bit hexadecimal integer
// (integer digits only); anything else a decimal float (sign, fraction, exponent,
// inf and nan). No value for any other text.
std::optional<double> parse_lua_number_literal(std::string_view text);

// The whole text as a decimal float: an optional sign, digits with fraction and
// exponent, or the words for infinity and not-a-number.
std::optional<double> parse_decimal_float(std::string_view text);

}  // namespace orvane::engine::analysis
