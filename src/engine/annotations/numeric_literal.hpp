// Whether a type name is written as a Lua number literal.
#pragma once

#include <string_view>

namespace orvane::engine::annotations {

// One leading "-"; then "0x"/"0X" and one or more hexadecimal digits, or a decimal
// digit followed by digits with at most one "." before an optional exponent
// ("e"/"E", an optional sign, at least one digit). "1." counts, ".5" does not.
bool is_numeric_literal(std::string_view text);

}  // namespace orvane::engine::annotations
