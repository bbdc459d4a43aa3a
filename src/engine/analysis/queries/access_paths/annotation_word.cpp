// The comment is read as UTF-8 characters so that a word may hold non-ASCII letters; a
// "." or "-" joins two word characters and nothing else.
#include "engine/analysis/queries/access_paths/annotation_word.hpp"

#include <cctype>
#include <vector>

#include "syntax/syntax_kind.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::analysis::queries {

namespace {

struct CommentChar {
  // The byte offset within the whole comment text, needed to cut the word out again after walking
  // by character.
  std::size_t at;
  char32_t cp;
};

bool annotation_word_char(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  return syntax::unicode::is_alphabetic(c) || syntax::unicode::is_numeric(c);
}

// The inner text of a long comment (`--[==[ ... ]==]`), none for any other comment.
std::optional<std::string_view> long_comment_inner(std::string_view text) {
  if (!text.starts_with("--[")) return std::nullopt;
  std::size_t i = 3;
  while (i < text.size() && text[i] == '=') ++i;
  if (i >= text.size() || text[i] != '[') return std::nullopt;
  // The closer needs as many equals signs as the opener: for `--[==[`, i stops at 5, which gives
  // `]==]`. A comment that is never closed keeps everything to its end as inner text.
  const std::string closer = "]" + std::string(i - 3, '=') + "]";
  std::string_view inner = text.substr(i + 1);
  if (const std::size_t close = inner.find(closer); close != std::string_view::npos) inner = inner.substr(0, close);
  return inner;
}

}  // namespace

std::optional<std::string> annotation_word_at(const syntax::SyntaxTree& tree, syntax::TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none() || at.left.kind() != syntax::SyntaxKind::Comment) return std::nullopt;
  const std::string_view text = at.left.text();
  std::string_view tested = text;
  // Comments starting with `---` qualify as they are. A long comment qualifies only if its first
  // non-space character is `@`, and a plain `--` comment gives nothing.
  if (!text.starts_with("---")) {
    const std::optional<std::string_view> inner = long_comment_inner(text);
    if (!inner) return std::nullopt;
    std::size_t k = 0;
    while (k < inner->size() && std::isspace(static_cast<unsigned char>((*inner)[k]))) ++k;
    if (k >= inner->size() || (*inner)[k] != '@') return std::nullopt;
    tested = *inner;
  }
  if (tested.find("@diagnostic") != std::string_view::npos) return std::nullopt;
  const syntax::TextSize start = at.left.text_range().start;
  if (offset < start) return std::nullopt;
  // The position counts from the start of the token, not of the inner text. An offset just past
  // the comment's last byte gives p equal to the size and no word; the check also ensures that at
  // least one character is decoded below.
  const std::size_t p = offset - start;
  if (p >= text.size()) return std::nullopt;

  std::vector<CommentChar> chars;
  std::size_t here = 0;
  for (std::size_t i = 0; i < text.size();) {
    const syntax::unicode::Decoded d = syntax::unicode::decode_utf8_at(text, i);
    // An offset inside a multi-byte character selects that whole character: for one at bytes 4 and
    // 5, p = 5 finds the same entry as p = 4.
    if (i <= p && p < i + d.length) here = chars.size();
    // Invalid bytes become U+FFFD, which is neither a letter nor a digit, so they end a word.
    chars.push_back({i, d.valid ? d.code_point : char32_t{0xFFFD}});
    i += d.length;
  }
  if (!annotation_word_char(chars[here].cp)) return std::nullopt;
  const auto joiner = [&](std::size_t i) { return chars[i].cp == '.' || chars[i].cp == '-'; };
  std::size_t first = here;
  // A joiner is crossed only if a word character lies beyond it. From `bar`, `foo.bar` reaches
  // back to `foo`, but `foo..bar` stops at `bar`.
  while (first > 0) {
    const std::size_t prev = first - 1;
    if (annotation_word_char(chars[prev].cp)) {
      first = prev;
    } else if (joiner(prev) && prev > 0 && annotation_word_char(chars[prev - 1].cp)) {
      first = prev;
    } else {
      break;
    }
  }
  std::size_t last = here;  // inclusive
  while (last + 1 < chars.size()) {
    const std::size_t next = last + 1;
    if (annotation_word_char(chars[next].cp)) {
      last = next;
    } else if (joiner(next) && next + 1 < chars.size() && annotation_word_char(chars[next + 1].cp)) {
      last = next;
    } else {
      break;
    }
  }
  // The end is the start of the following character, so a multi-byte last character is kept whole.
  const std::size_t end = last + 1 < chars.size() ? chars[last + 1].at : text.size();
  return std::string(text.substr(chars[first].at, end - chars[first].at));
}

}  // namespace orvane::engine::analysis::queries
