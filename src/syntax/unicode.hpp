// Unicode character properties and UTF-8 decoding, locale-independent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::syntax::unicode {

// Unicode White_Space property.
bool is_white_space(char32_t c);
// Unicode Alphabetic property.
bool is_alphabetic(char32_t c);
// General category N (Nd, Nl, No).
bool is_numeric(char32_t c);
// Unicode Cased and Case_Ignorable properties.
bool is_cased(char32_t c);
bool is_case_ignorable(char32_t c);

// Unicode's full lower-case mapping of the whole text: multi-character forms (U+0130)
// and the final-sigma context included, no locale rules. Invalid UTF-8 bytes stay as they are.
std::string to_lower(std::string_view utf8);
// Unicode's full upper-case mapping ("ß" gives "SS"), no locale rules. Invalid UTF-8 bytes
// stay as they are.
std::string to_upper(std::string_view utf8);

// Removes leading and trailing White_Space characters. Invalid UTF-8 is never
// white space, so it stays in place.
std::string_view trim_white_space(std::string_view utf8);

struct Decoded {
  char32_t code_point;  // U+FFFD when !valid
  std::uint32_t length;  // bytes consumed, at least 1 when the input is not empty
  bool valid;
};

// Decodes the character at the start of `utf8`. On invalid input, `length`
// is the maximal subpart (the longest prefix of a well-formed sequence, at
// least one byte), the unit that U+FFFD substitution replaces. Empty input
// gives {0, 0, false}.
Decoded decode_utf8(std::string_view utf8);

// Same, starting at byte `offset` of `text` (offset < text.size()).
inline Decoded decode_utf8_at(std::string_view text, std::size_t offset) {
  return decode_utf8(text.substr(offset));
}

// Appends the UTF-8 encoding of `c` (which must be a scalar value).
template <typename String>
void append_utf8(String& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace orvane::syntax::unicode
