// Character properties, trimming and UTF-8 decoding.
#include "syntax/unicode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/text_range.hpp"

namespace orvane::syntax::unicode {
namespace {

TEST(Unicode, Properties) {
  struct Case {
    char32_t c;
    bool white, alpha, numeric;
  };
  const Case cases[] = {
      {U' ', true, false, false},     {U'\t', true, false, false},   {U'\v', true, false, false},
      {U'\f', true, false, false},    {0x85, true, false, false},    {0xA0, true, false, false},
      {0x3000, true, false, false},   {0x200B, false, false, false}, {0xFEFF, false, false, false},
      {U'a', false, true, false},     {U'Z', false, true, false},    {U'_', false, false, false},
      {0xE9, false, true, false},     {0x4E2D, false, true, false},  {0x10400, false, true, false},
      {U'7', false, false, true},     {0x0663, false, false, true},  {0x2164, false, true, true},
      {0xBD, false, false, true},     {0x10FFFF, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<unsigned>(c.c)));
    EXPECT_EQ(is_white_space(c.c), c.white);
    EXPECT_EQ(is_alphabetic(c.c), c.alpha);
    EXPECT_EQ(is_numeric(c.c), c.numeric);
  }
}

TEST(Unicode, TrimWhiteSpace) {
  EXPECT_EQ(trim_white_space(""), "");
  EXPECT_EQ(trim_white_space(" \t\r\n"), "");
  EXPECT_EQ(trim_white_space("  a b \n"), "a b");
  // U+3000 ideographic space and U+00A0 on both sides.
  EXPECT_EQ(trim_white_space("\xE3\x80\x80x\xC2\xA0"), "x");
  // U+200B is not White_Space; a broken trailing byte is kept.
  EXPECT_EQ(trim_white_space("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");
  EXPECT_EQ(trim_white_space("x\x80 "), "x\x80");
}

TEST(Unicode, LowerCaseMapping) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},
      {"GetName_42", "getname_42"},
      // Latin-1, Cyrillic, Deseret (four bytes) and a title-case digraph.
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},
      {"\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"},
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
      {"\xC7\x85", "\xC7\x86"},
      // U+0130 lower-cases to two code points: i and a combining dot above.
      {"\xC4\xB0x", "i\xCC\x87x"},
      // Capital sigma: final after a cased letter, medial before one, plain on its own.
      {"\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},
      {"\xCE\x9F\xCE\xA3\xCE\x9F", "\xCE\xBF\xCF\x83\xCE\xBF"},
      {"\xCE\xA3", "\xCF\x83"},
      {"A\xCE\xA3.", "a\xCF\x82."},
      // Uncased letters and broken bytes stay.
      {"\xE4\xB8\xAD\x80Z", "\xE4\xB8\xAD\x80z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(to_lower(c.in), c.out);
  }
}

TEST(Unicode, FullUpperCase) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"abc-Z9", "ABC-Z9"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
      // Special casing: sharp s and the ligature ff become two letters, U+0390 three.
      {"stra\xC3\x9F" "e", "STRASSE"},
      {"\xEF\xAC\x80x", "FFX"},
      {"\xCE\x90", "\xCE\x99\xCC\x88\xCC\x81"},
      // Both sigmas upper-case alike; a title-case digraph takes its capital form.
      {"\xCF\x82\xCF\x83", "\xCE\xA3\xCE\xA3"},
      {"\xC7\x85", "\xC7\x84"},
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},
      {"\xE4\xB8\xAD\x80z", "\xE4\xB8\xAD\x80Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(to_upper(c.in), c.out);
  }
}

TEST(Unicode, DecodeMaximalSubparts) {
  struct Case {
    std::string bytes;
    char32_t cp;
    std::uint32_t length;
    bool valid;
  };
  const Case cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9", 0xE9, 2, true},
      {"\xE2\x82\xAC", 0x20AC, 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\x80", 0xFFFD, 1, false},           // lone continuation
      {"\xC0\xAF", 0xFFFD, 1, false},       // overlong lead never valid
      {"\xE0\x80\x80", 0xFFFD, 1, false},   // overlong: second byte out of range
      {"\xED\xA0\x80", 0xFFFD, 1, false},   // surrogate
      {"\xE2\x82", 0xFFFD, 2, false},       // truncated: both bytes form one subpart
      {"\xE2\x82" "A", 0xFFFD, 2, false},
      {"\xF0\x9F\x98", 0xFFFD, 3, false},
      {"\xF4\x90\x80\x80", 0xFFFD, 1, false},  // above U+10FFFF
      {"\xFF", 0xFFFD, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Decoded d = decode_utf8(c.bytes);
    EXPECT_EQ(d.code_point, c.cp);
    EXPECT_EQ(d.length, c.length);
    EXPECT_EQ(d.valid, c.valid);
  }
  EXPECT_EQ(decode_utf8("").length, 0u);
}

TEST(TextRangeTest, Basics) {
  TextRange r{3, 7};
  EXPECT_EQ(r.len(), 4u);
  EXPECT_TRUE(r.contains(3));
  EXPECT_FALSE(r.contains(7));
  EXPECT_TRUE(r.contains_inclusive(7));
  EXPECT_EQ(to_debug_string(r), "TextRange { start: 3, end: 7 }");
  EXPECT_EQ(r.cover(TextRange{1, 4}), (TextRange{1, 7}));
}

}  // namespace
}  // namespace orvane::syntax::unicode
