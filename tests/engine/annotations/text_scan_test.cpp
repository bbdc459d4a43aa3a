// The character steps of the annotation readers: the ASCII shortcuts of the White_Space scans
// agree with decoding every character, malformed bytes and Unicode white space included.
#include "engine/annotations/text_scan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orvane::engine::annotations {
namespace {

// The scans as decoding steps alone, character by character.
std::size_t decoded_skip_ws(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    const text::Decoded d = text::decode_at(s, i);
    if (!text::is_white_space(d.cp)) break;
    i += d.len;
  }
  return i;
}

std::size_t decoded_find_ws(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    const text::Decoded d = text::decode_at(s, i);
    if (text::is_white_space(d.cp)) return i;
    i += d.len;
  }
  return s.size();
}

std::string_view decoded_trim_end(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    const std::size_t p = text::prev_start(s, end);
    if (!text::is_white_space(text::decode_at(s, p).cp)) break;
    end = p;
  }
  return s.substr(0, end);
}

TEST(TextScan, AsciiStepsAgreeWithDecodingEveryCharacter) {
  const std::string texts[] = {
      "",
      " \t\r\n\v\f",
      "  word  ",
      "a\xC2\xA0"  // U+00A0
      "b\xE3\x80\x80",  // U+3000
      "\xC2\x85x\xC2\x85",  // U+0085 is white space
      "\x85 lone continuation byte \x85",  // malformed: one U+FFFD each
      "caf\xC3\xA9 \xC3\xA9t\xC3\xA9 ",
      "trunc\xE3\x80",  // a three-byte sequence cut short
      "\xF0\x9F\x98\x80 \xE2\x80\xA8",  // a four-byte character, then U+2028
      std::string("nul\0 inside", 11),
  };
  for (const std::string& s : texts) {
    SCOPED_TRACE(::testing::PrintToString(s));
    for (std::size_t i = 0; i <= s.size(); ++i) {
      EXPECT_EQ(text::skip_ws(s, i), decoded_skip_ws(s, i)) << i;
      EXPECT_EQ(text::find_ws(s, i), decoded_find_ws(s, i)) << i;
      const std::string_view prefix = std::string_view(s).substr(0, i);
      EXPECT_EQ(text::trim_end(prefix), decoded_trim_end(prefix)) << i;
      const std::string_view suffix = std::string_view(s).substr(i);
      EXPECT_EQ(text::trim(suffix), decoded_trim_end(suffix.substr(decoded_skip_ws(suffix, 0)))) << i;
    }
  }
}

// The view helpers slice by pointer, not substr: a probe longer than the text, an empty one and
// every split of the texts give what the standard tests and slices give.
TEST(TextScan, ViewHelpersAgreeWithTheStandardOnes) {
  const std::string texts[] = {"", "a", "ab", "--x", "keyof", " \t word  rest ", "caf\xC3\xA9??", "x..."};
  for (const std::string& s : texts) {
    SCOPED_TRACE(::testing::PrintToString(s));
    const std::string_view v = s;
    for (const std::string& probe : texts) {
      EXPECT_EQ(text::starts_with(v, probe), v.starts_with(probe)) << probe;
      EXPECT_EQ(text::ends_with(v, probe), v.ends_with(probe)) << probe;
    }
    for (std::size_t i = 0; i <= v.size(); ++i) {
      EXPECT_EQ(text::tail_from(v, i), v.substr(i)) << i;
      std::size_t ascii_end = i;
      while (ascii_end < v.size() && (v[ascii_end] == ' ' || v[ascii_end] == '\t')) ++ascii_end;
      EXPECT_EQ(text::skip_ascii_ws(v, i), ascii_end) << i;
    }
    const std::size_t word_start = decoded_skip_ws(v, 0);
    const std::size_t word_end = decoded_find_ws(v, word_start);
    EXPECT_EQ(text::first_word(v), v.substr(word_start, word_end - word_start));
    EXPECT_EQ(text::after_first_word(v), v.substr(word_end));
    bool removed = false;
    const std::string_view stripped = text::strip_trailing(v, '?', &removed);
    EXPECT_EQ(stripped, v.substr(0, v.find_last_not_of('?') + 1));
    EXPECT_EQ(removed, stripped.size() != v.size());
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
