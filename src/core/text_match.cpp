// Name matching helpers for the core tables.
#include "core/text_match.hpp"

#include "syntax/unicode.hpp"

namespace orvane::core {

std::string_view trim_white_space(std::string_view text) noexcept {
  return syntax::unicode::trim_white_space(text);
}

}  // namespace orvane::core

namespace orvane::core {

std::optional<std::uint32_t> parse_u32_decimal(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace orvane::core
