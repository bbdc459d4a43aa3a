// Lua number texts as values.
#include "engine/analysis/number_literal.hpp"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace orvane::engine::analysis {

std::optional<double> parse_decimal_float(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A second sign is not a number; from_chars would take a "-" here.
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> parse_lua_number_literal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  std::optional<double> value;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    std::string_view digits = text.substr(2);
    if (!digits.empty() && digits.front() == '+') {
      digits.remove_prefix(1);
      if (!digits.empty() && digits.front() == '-') return std::nullopt;
    }
    std::int64_t n = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, n, 16);
    if (digits.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    value = static_cast<double>(n);
  } else {
    value = parse_decimal_float(text);
    if (!value) return std::nullopt;
  }
  return negative ? -*value : *value;
}

}  // namespace orvane::engine::analysis
