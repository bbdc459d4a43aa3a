// UTF-8 helpers for protocol text.
#include "server/lsp/utf8_text.hpp"

#include <cstdint>
#include <cstring>

namespace orvane::server::lsp {

namespace {

// Bytes of the maximal invalid subpart at `i`: a lead byte and the continuation bytes
// that still fit it, so a truncated sequence becomes one U+FFFD.
std::size_t invalid_subpart_length(std::string_view text, std::size_t i) {
  const unsigned char b0 = static_cast<unsigned char>(text[i]);
  std::size_t expected = 1;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    expected = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    expected = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    expected = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  }
  std::size_t k = 1;
  while (k < expected && i + k < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i + k]);
    if (b < lo || b > hi) break;
    lo = 0x80;
    hi = 0xBF;
    ++k;
  }
  return k;
}

}  // namespace

std::string replace_invalid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t len = utf8_sequence_length(text, i);
    if (len > 0) {
      out.append(text.substr(i, len));
      i += len;
      continue;
    }
    out.append("\xEF\xBF\xBD");
    i += invalid_subpart_length(text, i);
  }
  return out;
}

std::size_t utf16_scan(std::string_view text, std::size_t from, std::size_t to, std::size_t& units) {
  std::size_t i = from;
  while (i < to) {
    // Eight ASCII bytes at a time: each is one unit.
    if (i + 8 <= to) {
      std::uint64_t word;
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
  if (limit >= text.size()) return text.size();
  while (limit > 0 && !is_char_boundary(text, limit)) --limit;
  return limit;
}

}  // namespace orvane::server::lsp
