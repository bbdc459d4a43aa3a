// Character-level helpers shared by the annotation readers: UTF-8 stepping, White_Space, trimming.
// They run per character of every doc line and are forced inline: the large translation units
// that use them would otherwise call them out of line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane::engine::annotations::text {

struct Decoded {
  char32_t cp;
  std::size_t len;  // bytes, at least 1
};

// Decodes the character at byte `i` (i < s.size()). A malformed sequence reads as
// one byte U+FFFD so scans always advance and never split a valid character.
[[gnu::always_inline]] inline Decoded decode_at(std::string_view s, std::size_t i) noexcept {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  auto cont = [&](std::size_t k) -> int {
    if (i + k >= s.size()) return -1;
    const auto b = static_cast<unsigned char>(s[i + k]);
    return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
  };
  if ((b0 & 0xE0) == 0xC0 && b0 >= 0xC2) {
    int c1 = cont(1);
    if (c1 >= 0) return {static_cast<char32_t>(((b0 & 0x1F) << 6) | c1), 2};
  } else if ((b0 & 0xF0) == 0xE0) {
    int c1 = cont(1), c2 = cont(2);
    if (c1 >= 0 && c2 >= 0) {
      char32_t cp = ((b0 & 0x0F) << 12) | (c1 << 6) | c2;
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return {cp, 3};
    }
  } else if ((b0 & 0xF8) == 0xF0) {
    int c1 = cont(1), c2 = cont(2), c3 = cont(3);
    if (c1 >= 0 && c2 >= 0 && c3 >= 0) {
      char32_t cp = ((b0 & 0x07) << 18) | (c1 << 12) | (c2 << 6) | c3;
      if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4};
    }
  }
  return {0xFFFD, 1};
}

// Start of the character that ends just before byte `i` (i > 0).
[[gnu::always_inline]] inline std::size_t prev_start(std::string_view s, std::size_t i) noexcept {
  std::size_t j = i - 1;
  std::size_t steps = 0;
  while (j > 0 && steps < 3 && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) {
    --j;
    ++steps;
  }
  // Only accept the lead byte when it really decodes to a character ending at i.
  if (j + decode_at(s, j).len == i) return j;
  return i - 1;
}

[[gnu::always_inline]] constexpr bool is_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool is_alphabetic(char32_t c) noexcept;
bool is_numeric(char32_t c) noexcept;
// Identifier-continue: "_", ASCII letters and digits, Unicode alphabetic or numeric.
[[gnu::always_inline]] inline bool is_ident_continue(char32_t c) noexcept {
  return c == '_' || (c < 0x80 ? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9')
                               : (is_alphabetic(c) || is_numeric(c)));
}

[[gnu::always_inline]] constexpr bool is_ascii_alpha(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
[[gnu::always_inline]] constexpr bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }
[[gnu::always_inline]] constexpr bool is_ascii_word(char c) noexcept { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '_'; }

// An ASCII byte is its own character; only the others need decoding. The ASCII White_Space
// characters are tab to carriage return and the space.
[[gnu::always_inline]] constexpr bool is_ascii_white_space(unsigned char b) noexcept { return (b >= 0x09 && b <= 0x0D) || b == 0x20; }

// Byte length of the White_Space run starting at i.
[[gnu::always_inline]] inline std::size_t skip_ws(std::string_view s, std::size_t i) noexcept {
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (!is_ascii_white_space(b)) break;
      ++i;
      continue;
    }
    Decoded d = decode_at(s, i);
    if (!is_white_space(d.cp)) break;
    i += d.len;
  }
  return i;
}

// Byte length of the ASCII White_Space run starting at i.
[[gnu::always_inline]] inline std::size_t skip_ascii_ws(std::string_view s, std::size_t i) noexcept {
  while (i < s.size() && is_ascii_white_space(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// The bytes from i (i <= s.size()) to the end.
[[gnu::always_inline]] inline std::string_view tail_from(std::string_view s, std::size_t i) noexcept {
  return std::string_view(s.data() + i, s.size() - i);
}

[[gnu::always_inline]] inline std::string_view trim_start(std::string_view s) noexcept { return tail_from(s, skip_ws(s, 0)); }

[[gnu::always_inline]] inline std::string_view trim_end(std::string_view s) noexcept {
  std::size_t end = s.size();
  while (end > 0) {
    // A byte below 0x80 never continues a character, so it is the whole last character.
    const auto b = static_cast<unsigned char>(s[end - 1]);
    if (b < 0x80) {
      if (!is_ascii_white_space(b)) break;
      --end;
      continue;
    }
    std::size_t p = prev_start(s, end);
    if (!is_white_space(decode_at(s, p).cp)) break;
    end = p;
  }
  return std::string_view(s.data(), end);
}

[[gnu::always_inline]] inline std::string_view trim(std::string_view s) noexcept { return trim_end(trim_start(s)); }

// Offset of the first White_Space character at or after i, or s.size().
[[gnu::always_inline]] inline std::size_t find_ws(std::string_view s, std::size_t i = 0) noexcept {
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (is_ascii_white_space(b)) return i;
      ++i;
      continue;
    }
    Decoded d = decode_at(s, i);
    if (is_white_space(d.cp)) return i;
    i += d.len;
  }
  return s.size();
}

// The first White_Space-separated word of s (after leading white space), possibly empty.
[[gnu::always_inline]] inline std::string_view first_word(std::string_view s) noexcept {
  std::size_t b = skip_ws(s, 0);
  return std::string_view(s.data() + b, find_ws(s, b) - b);
}

// The text after the first word, leading white space kept.
[[gnu::always_inline]] inline std::string_view after_first_word(std::string_view s) noexcept {
  std::size_t b = skip_ws(s, 0);
  return tail_from(s, find_ws(s, b));
}

// A word of two or more characters that begins with "--".
[[gnu::always_inline]] constexpr bool is_comment_word(std::string_view w) noexcept { return w.size() >= 2 && w[0] == '-' && w[1] == '-'; }

[[gnu::always_inline]] constexpr bool starts_with(std::string_view s, std::string_view p) noexcept {
  return s.size() >= p.size() && std::string_view(s.data(), p.size()) == p;
}
[[gnu::always_inline]] constexpr bool ends_with(std::string_view s, std::string_view p) noexcept {
  return s.size() >= p.size() && std::string_view(s.data() + (s.size() - p.size()), p.size()) == p;
}

// Removes every trailing `c`; reports whether any was removed.
[[gnu::always_inline]] inline std::string_view strip_trailing(std::string_view s, char c, bool* removed = nullptr) noexcept {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == c) --n;
  if (removed) *removed = n != s.size();
  return std::string_view(s.data(), n);
}

// Unsigned decimal position: optional single "+", then ASCII digits, no 64-bit overflow.
[[gnu::always_inline]] inline bool parse_position(std::string_view w, std::uint64_t& out) noexcept {
  if (!w.empty() && w[0] == '+') w.remove_prefix(1);
  if (w.empty()) return false;
  std::uint64_t v = 0;
  for (char c : w) {
    if (!is_ascii_digit(c)) return false;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

[[gnu::always_inline]] constexpr bool is_open_bracket(char c) noexcept {
  return c == '(' || c == '[' || c == '{' || c == '<';
}
[[gnu::always_inline]] constexpr bool is_close_bracket(char c) noexcept {
  return c == ')' || c == ']' || c == '}' || c == '>';
}

// Offset of the ")" closing the "(" at `open`, counting only parentheses.
inline std::optional<std::size_t> close_paren(std::string_view s, std::size_t open) noexcept {
  int depth = 0;
  for (std::size_t i = open; i < s.size(); ++i) {
    if (s[i] == '(') {
      ++depth;
    } else if (s[i] == ')') {
      if (--depth == 0) return i;
    }
  }
  return std::nullopt;
}

[[gnu::always_inline]] constexpr bool is_quote(char c) noexcept { return c == '"' || c == '\''; }

// The text with every leading and every trailing quote character (of either kind) removed.
[[gnu::always_inline]] constexpr std::string_view strip_quote_characters(std::string_view s) noexcept {
  while (!s.empty() && is_quote(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_quote(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace orvane::engine::annotations::text
