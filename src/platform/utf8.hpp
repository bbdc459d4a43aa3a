// UTF-8 validation: strict (no overlong forms, surrogates or values past U+10FFFF).
#pragma once

#include <cstddef>
#include <string_view>

namespace orvane::platform {

// Length of the valid UTF-8 sequence at `i` (1 to 4), or 0 when the bytes there are invalid.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

// Offset of the first byte that does not start a valid sequence; the text's
// length when the whole text is valid.
std::size_t utf8_valid_up_to(std::string_view text);

inline bool is_valid_utf8(std::string_view text) { return utf8_valid_up_to(text) == text.size(); }

}  // namespace orvane::platform
