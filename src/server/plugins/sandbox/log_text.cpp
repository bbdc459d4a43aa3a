// The escape of control bytes.
#include "server/plugins/sandbox/log_text.hpp"

namespace orvane::server::plugins {

namespace {

std::string escape_control_bytes_keeping(std::string_view text, bool keep_line_feed) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the `< 0x20` test; the
    // cast keeps UTF-8 text unescaped.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t' && (byte != '\n' || !keep_line_feed)) || byte == 0x7f) {
      out += "\\x";
      // The high half comes first: byte 0x1b has the halves 1 and 11 and is written as \x1b.
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string escape_control_bytes(std::string_view text) { return escape_control_bytes_keeping(text, true); }

std::string escape_control_bytes_in_line(std::string_view text) { return escape_control_bytes_keeping(text, false); }

}  // namespace orvane::server::plugins
