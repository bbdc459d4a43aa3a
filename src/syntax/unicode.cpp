// Unicode property lookups over generated range tables, and UTF-8 decoding.
#include "syntax/unicode.hpp"
#include "syntax/unicode_case.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace orvane::syntax::unicode {
namespace {

// Answers property questions by binary search in sorted range tables, most predicates settling
// ASCII with plain comparisons first. The decoder turns bytes into code points, or reports how
// many bytes an invalid piece spans. Case conversion and trimming are built on it, which is how
// invalid bytes pass through them unchanged. A case mapping looks in the one-to-one table, then in
// the multi-character table, and otherwise keeps the character. The lookups rely on the table
// order, so an unsorted entry could be missed without any error.
struct CodePointRange {
  char32_t first;
  char32_t last;
};
// These structs stand before the include because the tables in it are arrays of them.
struct LowerCasePair {
  char32_t from;
  char32_t to;
};
struct LowerCaseMulti {
  char32_t from;
  char32_t to[3];  // 0 ends a shorter form
};
struct UpperCasePair {
  char32_t from;
  char32_t to;
};
struct UpperCaseMulti {
  char32_t from;
  char32_t to[3];  // 0 ends a shorter form
};

#include "syntax/unicode_tables.inc"

// Both ends of a range are inclusive, and the ranges must be sorted and disjoint. With 10..20 and
// 30..40, c = 25 lands on the second range and fails because 30 > 25, while c = 35 lands there and
// passes.
template <std::size_t N>
bool in_table(const CodePointRange (&table)[N], char32_t c) {
  // First range whose last >= c; c is inside when that range starts at or before c.
  const CodePointRange* it = std::lower_bound(std::begin(table), std::end(table), c,
                                              [](const CodePointRange& r, char32_t v) { return r.last < v; });
  return it != std::end(table) && it->first <= c;
}

}  // namespace

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return in_table(kWhiteSpace, c);
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return in_table(kAlphabetic, c);
}

bool is_cased(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return in_table(kCased, c);
}

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return in_table(kUppercase, c);
}

bool is_lowercase(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return in_table(kLowercase, c);
}

// There is no ASCII shortcut here: Case_Ignorable holds scattered ASCII characters such as the
// apostrophe and the full stop, so the table answers for them too.
bool is_case_ignorable(char32_t c) { return in_table(kCaseIgnorable, c); }

bool is_numeric(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return in_table(kNumeric, c);
}

// The lead byte sets how many continuation bytes must follow and gives the top bits; each
// continuation byte then adds six. E2 82 AC starts with cp = 2, becomes 0x82, then 0x20AC, with
// length 3.
Decoded decode_utf8(std::string_view s) {
  if (s.empty()) return {0, 0, false};
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, 1, true};
  std::uint32_t need;
  char32_t cp;
  // Allowed range of the second byte (Unicode Table 3-7).
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms of ASCII. They fall to the
  // last branch, as do stray continuation bytes and F5 upward.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    // After E0 a smaller second byte would be an overlong form of something below U+0800; after ED
    // a larger one would encode a surrogate, U+D800 to U+DFFF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    // The same idea for four bytes: F0 must not encode anything below U+10000, and F4 nothing
    // above U+10FFFF.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0xFFFD, 1, false};
  }
  std::uint32_t i = 1;
  for (; i <= need; ++i) {
    if (i >= s.size()) return {0xFFFD, i, false};
    const auto b = static_cast<unsigned char>(s[i]);
    const unsigned char l = i == 1 ? lo : 0x80;
    const unsigned char h = i == 1 ? hi : 0xBF;
    // The offending byte is not counted in the length, so the caller decodes it afresh as a
    // possible lead byte.
    if (b < l || b > h) return {0xFFFD, i, false};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, i, true};
}

namespace {

constexpr char32_t CAPITAL_SIGMA = 0x03A3;
constexpr char32_t SMALL_SIGMA = 0x03C3;
constexpr char32_t FINAL_SIGMA = 0x03C2;

// Offset and length point back into the source text, so an invalid piece can be copied byte for
// byte.
struct Unit {
  char32_t code_point;
  std::uint32_t offset;
  std::uint32_t length;
  bool valid;
};

void append_lower(std::string& out, char32_t c) {
  const LowerCasePair* pair =
      std::lower_bound(std::begin(kLowerCaseSingle), std::end(kLowerCaseSingle), c,
                       [](const LowerCasePair& p, char32_t v) { return p.from < v; });
  if (pair != std::end(kLowerCaseSingle) && pair->from == c) {
    append_utf8(out, pair->to);
    return;
  }
  // A linear scan, unlike the binary search in append_upper. The return after a match keeps the
  // original character from being appended as well.
  for (const LowerCaseMulti& multi : kLowerCaseMulti) {
    if (multi.from != c) continue;
    for (const char32_t to : multi.to) {
      if (to != 0) append_utf8(out, to);
    }
    return;
  }
  append_utf8(out, c);
}

// The tables are sorted by code point, the multi-code-point one too.
void append_upper(std::string& out, char32_t c) {
  const UpperCasePair* pair =
      std::lower_bound(std::begin(kUpperCaseSingle), std::end(kUpperCaseSingle), c,
                       [](const UpperCasePair& p, char32_t v) { return p.from < v; });
  if (pair != std::end(kUpperCaseSingle) && pair->from == c) {
    append_utf8(out, pair->to);
    return;
  }
  const UpperCaseMulti* multi =
      std::lower_bound(std::begin(kUpperCaseMulti), std::end(kUpperCaseMulti), c,
                       [](const UpperCaseMulti& m, char32_t v) { return m.from < v; });
  if (multi != std::end(kUpperCaseMulti) && multi->from == c) {
    for (const char32_t to : multi->to) {
      // Unused slots hold 0 and must be skipped, or NUL bytes would enter the text: "ß" fills two
      // slots with S and leaves the third.
      if (to != 0) append_utf8(out, to);
    }
    return;
  }
  append_utf8(out, c);
}

// A capital sigma ends a word: a cased letter before it and none after it, case-ignorable
// characters skipped on both sides.
bool is_final_sigma(const std::vector<Unit>& units, std::size_t at) {
  bool cased_before = false;
  // The decrement inside the condition visits at - 1 down to 0 and does nothing when at is 0,
  // without the unsigned index wrapping into the body.
  for (std::size_t i = at; i-- > 0;) {
    // An invalid piece is not skipped; it stops the search and counts as not cased.
    if (units[i].valid && is_case_ignorable(units[i].code_point)) continue;
    cased_before = units[i].valid && is_cased(units[i].code_point);
    break;
  }
  if (!cased_before) return false;
  for (std::size_t i = at + 1; i < units.size(); ++i) {
    if (units[i].valid && is_case_ignorable(units[i].code_point)) continue;
    return !(units[i].valid && is_cased(units[i].code_point));
  }
  // Only ignorable characters, or none, follow. The last sigma of "ΟΔΟΣ" gets here and takes the
  // final form, while a lone "Σ" has already failed the test above.
  return true;
}

}  // namespace

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Empty input also counts as ASCII and returns an empty string.
  const bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    for (const char c : s) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return out;
  }
  // Decoded once: the final-sigma test looks both ways.
  std::vector<Unit> units;
  for (std::size_t offset = 0; offset < s.size();) {
    const Decoded d = decode_utf8_at(s, offset);
    units.push_back({d.code_point, static_cast<std::uint32_t>(offset), d.length, d.valid});
    offset += d.length;
  }
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Unit& u = units[i];
    if (!u.valid) {
      out.append(s.substr(u.offset, u.length));
    } else if (u.code_point == CAPITAL_SIGMA) {
      append_utf8(out, is_final_sigma(units, i) ? FINAL_SIGMA : SMALL_SIGMA);
    } else {
      append_lower(out, u.code_point);
    }
  }
  return out;
}

std::string to_upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t offset = 0; offset < s.size();) {
    const unsigned char byte = static_cast<unsigned char>(s[offset]);
    // Upper-casing needs no look at the neighbours, so one pass is enough and no decoded list is
    // kept.
    if (byte < 0x80) {
      out.push_back(byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : static_cast<char>(byte));
      ++offset;
      continue;
    }
    const Decoded d = decode_utf8_at(s, offset);
    if (d.valid) {
      append_upper(out, d.code_point);
    } else {
      out.append(s.substr(offset, d.length));
    }
    offset += d.length;
  }
  return out;
}

std::string_view trim_white_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    Decoded d = decode_utf8(s.substr(begin));
    if (!d.valid || !is_white_space(d.code_point)) break;
    begin += d.length;
  }
  std::size_t end = s.size();
  // Stopping at begin keeps the two scans from crossing, so a text of only white space gives an
  // empty view.
  while (end > begin) {
    // Step back to the lead byte of the last character (at most 4 bytes).
    std::size_t lead = end - 1;
    while (lead > begin && end - lead < 4 && (static_cast<unsigned char>(s[lead]) & 0xC0) == 0x80) --lead;
    Decoded d = decode_utf8(s.substr(lead, end - lead));
    // The decoded character must end exactly at end. For "a", a space and a stray 0x80, the step
    // back reaches the space, whose one byte stops short of end, so nothing is trimmed.
    if (!d.valid || lead + d.length != end || !is_white_space(d.code_point)) break;
    end = lead;
  }
  return s.substr(begin, end - begin);
}

}  // namespace orvane::syntax::unicode
