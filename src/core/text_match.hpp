// Name matching shared by the core tables: ASCII case folding and White_Space trimming.
#pragma once

#include <string_view>

namespace orvane::core {

// ASCII case folding only: A-Z equal a-z, every other byte compares unchanged.
constexpr char ascii_fold(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool ascii_iequals(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_fold(a[i]) != ascii_fold(b[i])) return false;
  }
  return true;
}

// Removes leading and trailing characters of the Unicode White_Space property.
std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace orvane::core

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::core {

// Reads an unsigned 32-bit decimal number. Accepted form: an optional leading
// "+" followed by one or more ASCII digits 0-9, nothing else (no sign "-", no
// white space, no base prefix); a value above 4294967295 gives nothing.
std::optional<std::uint32_t> parse_u32_decimal(std::string_view text) noexcept;

// True when the text holds a character of the Unicode White_Space property.
bool contains_white_space(std::string_view text);

// Length in bytes of the White_Space character at the start of `text`, or 0.
std::size_t white_space_prefix(std::string_view text);

// Splits at runs of White_Space; the words are maximal runs without it.
std::vector<std::string_view> split_words(std::string_view text);

}  // namespace orvane::core
