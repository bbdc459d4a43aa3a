// UTF-8 helpers for protocol text: validation, lossy repair, character boundaries, UTF-16 widths.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.hpp"
#include "platform/utf8_repair.hpp"

namespace orvane::server::lsp {

using platform::is_valid_utf8;
using platform::replace_invalid_utf8;
using platform::utf8_sequence_length;

// True at 0, at the text length, and at every byte that is not a continuation byte.
inline bool is_char_boundary(std::string_view text, std::size_t offset) {
  if (offset == 0 || offset == text.size()) return true;
  if (offset > text.size()) return false;
  return (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

// UTF-16 code units of the bytes [from, to), both on character boundaries; an invalid
// byte counts as one unit (it stands for U+FFFD).
std::size_t utf16_length(std::string_view text, std::size_t from, std::size_t to);

// The scan behind `utf16_length`: from the character start `from`, steps over whole
// characters (an invalid byte alone) until it reaches `to` or the first step past it;
// adds the units passed to `units` and returns where it stopped. Every byte that is not a
// continuation byte is a place it stops, from wherever such a place it started.
std::size_t utf16_scan(std::string_view text, std::size_t from, std::size_t to, std::size_t& units);

// The largest character boundary at or below `limit`.
std::size_t floor_char_boundary(std::string_view text, std::size_t limit);

}  // namespace orvane::server::lsp
