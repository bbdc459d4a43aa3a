// Percent encoding.
#include "stub_gen/sources/percent_encode.hpp"

namespace orvane::stub_gen {

// Turns text into bytes that can stand in a query or form body, with encode_form_body passing each
// key and value through the encoder so that a "&" or "=" inside them cannot be taken for a
// separator.
std::string percent_encode_query(std::string_view text) {
  static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A plain char may be negative, which would make the digit lookups below index outside the
    // table; byte 0xE9 becomes "%E9".
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                      byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (kept) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(HEX_DIGITS[byte >> 4]);
      out.push_back(HEX_DIGITS[byte & 0x0F]);
    }
  }
  return out;
}

std::string encode_form_body(const FormPairs& pairs) {
  std::string body;
  for (const auto& [key, value] : pairs) {
    if (!body.empty()) body.push_back('&');
    body += percent_encode_query(key);
    body.push_back('=');
    body += percent_encode_query(value);
  }
  return body;
}

}  // namespace orvane::stub_gen
