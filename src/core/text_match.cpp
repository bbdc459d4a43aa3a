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
  // Only one sign is dropped: "++5" fails on the second "+", and a lone "+" leaves an empty text
  // and gives nothing.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps the value within 32 bits before the next multiply, so the
    // 64-bit sum cannot wrap however long the text is. Leading zeros are accepted.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace orvane::core

namespace orvane::core {

std::size_t white_space_prefix(std::string_view text) {
  if (text.empty()) return 0;
  auto d = syntax::unicode::decode_utf8(text);
  return d.valid && syntax::unicode::is_white_space(d.code_point) ? d.length : 0;
}

bool contains_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto d = syntax::unicode::decode_utf8(text.substr(i));
    if (d.valid && syntax::unicode::is_white_space(d.code_point)) return true;
    i += d.length;
  }
  return false;
}

// The words are views into the caller's text, which must outlive the returned vector.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size();) {
    auto d = syntax::unicode::decode_utf8(text.substr(i));
    // A byte sequence that does not decode counts as part of a word, never as a separator.
    bool white = d.valid && syntax::unicode::is_white_space(d.code_point);
    if (white && in_word) {
      words.push_back(text.substr(start, i - start));
      in_word = false;
    } else if (!white && !in_word) {
      start = i;
      in_word = true;
    }
    i += d.length;
  }
  // A word that reaches the end has no white space after it to close it: for "a b" the loop stores
  // "a" and this line "b".
  if (in_word) words.push_back(text.substr(start));
  return words;
}

}  // namespace orvane::core
