// The Uppercase and Lowercase properties: letters of several scripts and the "Other_"
// members (marks, numerals, modifiers) that a letter-category test would miss.
#include "syntax/unicode_case.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane::syntax::unicode {
namespace {

TEST(UnicodeCase, UppercaseAndLowercaseProperties) {
  struct Case {
    char32_t c;
    bool upper, lower;
  };
  const Case cases[] = {
      {U'A', true, false},     {U'Z', true, false},     {U'a', false, true},     {U'z', false, true},
      {U'7', false, false},    {U'_', false, false},    {U'@', false, false},    {U'[', false, false},
      {U'`', false, false},    {U'{', false, false},
      // Latin-1 and beyond: É é, capital and small sharp s, dotted capital I.
      {0xC9, true, false},     {0xE9, false, true},     {0x1E9E, true, false},   {0xDF, false, true},
      {0x130, true, false},
      // Title case is neither.
      {0x1C5, false, false},
      // Feminine ordinal, modifier small h and the combining ypogegrammeni are Other_Lowercase.
      {0xAA, false, true},     {0x2B0, false, true},    {0x345, false, true},
      // Roman numerals and circled letters are Other_Uppercase / Other_Lowercase.
      {0x2160, true, false},   {0x2170, false, true},   {0x24B6, true, false},   {0x24D0, false, true},
      // Cyrillic, Greek and Deseret (outside the BMP).
      {0x410, true, false},    {0x430, false, true},    {0x3A9, true, false},    {0x3C9, false, true},
      {0x10400, true, false},  {0x10428, false, true},
      // Caseless letters, a surrogate, the last code point and past it.
      {0x4E2D, false, false},  {0x5D0, false, false},   {0xD800, false, false},  {0x10FFFF, false, false},
      {0x110000, false, false}, {0xFFFFFFFF, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<unsigned>(c.c)));
    EXPECT_EQ(is_uppercase(c.c), c.upper);
    EXPECT_EQ(is_lowercase(c.c), c.lower);
  }
}

}  // namespace
}  // namespace orvane::syntax::unicode
