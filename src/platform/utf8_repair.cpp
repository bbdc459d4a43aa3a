// Lossy repair of UTF-8 text for display and for the protocol.
#include "platform/utf8_repair.hpp"

#include "platform/utf8.hpp"

namespace orvane::platform {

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

}  // namespace orvane::platform
