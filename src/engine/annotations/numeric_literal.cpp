// Number-literal type names.
#include "engine/annotations/numeric_literal.hpp"

namespace orvane::engine::annotations {

namespace {

// Checks a type name against the number grammar in one left-to-right walk with plain ASCII tests;
// no value is computed, so length and magnitude cannot overflow.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool is_numeric_literal(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  // The prefix settles the form: hexadecimal text takes no dot, and a bare "0x" fails here instead
  // of being tried as decimal.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const std::string_view digits = text.substr(2);
    if (digits.empty()) return false;
    for (char c : digits)
      if (!is_hex_digit(c)) return false;
    return true;
  }
  if (!is_digit(text.front())) return false;
  bool dot = false;
  std::size_t i = 1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) continue;
    if (c == '.' && !dot) {
      dot = true;
      continue;
    }
    // A second dot stops the scan as well: "1.2.3" halts at index 3, where the exponent test
    // rejects it.
    break;
  }
  if (i == text.size()) return true;
  if (text[i] != 'e' && text[i] != 'E') return false;
  ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (!is_digit(text[i])) return false;
  return true;
}

}  // namespace orvane::engine::annotations
