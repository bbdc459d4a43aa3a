// Unicode character tests at byte positions of documentation text.
#pragma once

#include <cstddef>
#include <string_view>

#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

// The character that ends just before byte `end` (end > 0).
inline char32_t doc_char_before(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(text, start);
  return start + decoded.length == end ? decoded.code_point : U'\uFFFD';
}

inline char32_t doc_char_at(std::string_view text, std::size_t offset) {
  return syntax::unicode::decode_utf8_at(text, offset).code_point;
}

inline bool doc_is_letter_or_digit(char32_t c) {
  return syntax::unicode::is_alphabetic(c) || syntax::unicode::is_numeric(c);
}

// Offset past the white space that starts at `offset`.
inline std::size_t doc_skip_white_space(std::string_view text, std::size_t offset) {
  while (offset < text.size()) {
    syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(text, offset);
    if (!syntax::unicode::is_white_space(decoded.code_point)) break;
    offset += decoded.length;
  }
  return offset;
}

}  // namespace orvane::stub_gen
