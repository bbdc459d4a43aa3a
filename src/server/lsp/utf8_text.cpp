// UTF-8 helpers for protocol text.
#include "server/lsp/utf8_text.hpp"

#include <cstdint>
#include <cstring>

namespace orvane::server::lsp {

// Adds to `units` without resetting it, so a count can be continued across calls. `to` must not
// exceed the text length, because the block read below trusts it.
std::size_t utf16_scan(std::string_view text, std::size_t from, std::size_t to, std::size_t& units) {
  std::size_t i = from;
  while (i < to) {
    // Eight ASCII bytes at a time: each is one unit.
    if (i + 8 <= to) {
      std::uint64_t word;
      // memcpy reads the eight bytes at any alignment. The mask then tests each byte's top bit, so
      // byte order does not matter.
      std::memcpy(&word, text.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        units += 8;
        i += 8;
        continue;
      }
    }
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++units;
      ++i;
      continue;
    }
    const std::size_t len = utf8_sequence_length(text, i);
    if (len == 0) {
      ++units;
      ++i;
    } else {
      // Four-byte sequences lie above U+FFFF and need a surrogate pair. A one-, two- and four-byte
      // character together take 1 + 1 + 2 = 4 units.
      units += len == 4 ? 2 : 1;
      i += len;
    }
  }
  return i;
}

std::size_t utf16_length(std::string_view text, std::size_t from, std::size_t to) {
  std::size_t units = 0;
  utf16_scan(text, from, to, units);
  return units;
}

std::size_t floor_char_boundary(std::string_view text, std::size_t limit) {
  // Also keeps the loop's index within the text. Offset 0 is a boundary, so the loop ends: limit 1
  // inside a two-byte first character yields 0.
  if (limit >= text.size()) return text.size();
  while (limit > 0 && !is_char_boundary(text, limit)) --limit;
  return limit;
}

}  // namespace orvane::server::lsp
