// Lua 5.1 lexer. Follows the reference Lua 5.1 on what it accepts; every byte lands in one token.
#include "syntax/lexer.hpp"

#include <array>
#include <bit>
#include <cstring>

#include "syntax/byte_runs.hpp"
#include "syntax/unicode.hpp"

namespace orvane::syntax {
namespace {

// Cuts Lua source into tokens that follow one another without gaps, reporting malformed ones by
// status instead of stopping. Lexer::scan is the centre: it looks up the first byte in a table,
// settles names, blanks and one-byte tokens at once, and sends the rest to a routine for strings,
// numbers, comments or non-ASCII text. Each routine leaves cursor_ at the end of its token and
// returns kind and status packed in one integer. next_token and lex_run both start at cursor_ and
// unpack that result, so calls must go in text order. The tables are built at compile time.
enum : std::uint8_t { kDigit = 1, kAlpha = 2, kHex = 4, kIdent = 16 };

constexpr auto make_classes() {
  struct Table {
    std::uint8_t v[256]{};
  } t;
  for (int c = '0'; c <= '9'; ++c) t.v[c] = kDigit | kHex;
  for (int c = 'a'; c <= 'z'; ++c) t.v[c] = kAlpha;
  for (int c = 'A'; c <= 'Z'; ++c) t.v[c] = kAlpha;
  for (int c = 'a'; c <= 'f'; ++c) t.v[c] |= kHex;
  for (int c = 'A'; c <= 'F'; ++c) t.v[c] |= kHex;
  // Runs after the letters and digits are set, since it derives the name bit from them. Bytes from
  // 0x80 up keep no bits, so non-ASCII letters never pass is_ident.
  for (int c = 0; c < 256; ++c) {
    if (t.v[c] & (kDigit | kAlpha)) t.v[c] |= kIdent;
  }
  t.v[int('_')] = kIdent;
  return t;
}
constexpr auto kClasses = make_classes();

inline bool is_digit(unsigned char c) { return kClasses.v[c] & kDigit; }
inline bool is_hex(unsigned char c) { return kClasses.v[c] & kHex; }
inline bool is_ident(unsigned char c) { return kClasses.v[c] & kIdent; }

// The kind takes the low 8 bits and the status the bits above, so SyntaxKind values must stay
// below 256. next_token and lex_run undo exactly this layout.
constexpr std::uint32_t pack(SyntaxKind kind, LexStatus status = LexStatus::Complete) {
  return static_cast<std::uint32_t>(kind) | (static_cast<std::uint32_t>(status) << 8);
}

// Whether the numeral text reads as a number the way Lua 5.1 converts it
// (strtod, then strtoul base 16 for a 0x prefix).
bool valid_numeral(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  if (n >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    i = 2;
    const std::size_t digits = i;
    while (i < n && is_hex(static_cast<unsigned char>(s[i]))) ++i;
    // A bare `0x` has no digits and is refused.
    if (i == digits) return false;
    if (i < n && (s[i] == 'p' || s[i] == 'P')) {  // hexadecimal exponent accepted by the C library
      ++i;
      const std::size_t exp = i;
      while (i < n && is_digit(static_cast<unsigned char>(s[i]))) ++i;
      if (i == exp) return false;
    }
    return i == n;
  }
  // Counts digits on both sides of the point, so `5.` and `.5` pass while a lone point does not.
  std::size_t mantissa = 0;
  while (i < n && is_digit(static_cast<unsigned char>(s[i]))) ++i, ++mantissa;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && is_digit(static_cast<unsigned char>(s[i]))) ++i, ++mantissa;
  }
  if (mantissa == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exp = i;
    while (i < n && is_digit(static_cast<unsigned char>(s[i]))) ++i;
    // An exponent needs at least one digit: `1e` and `1e+` are malformed.
    if (i == exp) return false;
  }
  // Anything left over makes the numeral bad. `1..2` arrives as one text, the check stops at the
  // second point, and the result is false.
  return i == n;
}

}  // namespace

namespace {

// Keywords by a hash of first byte, last byte and length, which keeps the 21 words apart
// in 64 slots: one probe and one 8-byte compare tell a keyword from a name.
struct KeywordSlot {
  std::uint64_t word = 0;  // the keyword's bytes, zero-padded to 8
  std::uint8_t length = 0;  // 0: empty slot
  SyntaxKind kind = SyntaxKind::Name;
};

// For `and` this is 97 + 100 + 8 * 3 = 221, and 221 & 63 gives slot 29. The mask must match the 64
// slots of the table.
constexpr unsigned keyword_hash(unsigned char first, unsigned char last, std::size_t length) {
  return (first + last + 8 * static_cast<unsigned>(length)) & 63u;
}

// Needs n of at most 8. The bytes keep their memory order, so the result compares equal to a word
// loaded with memcpy on any byte order.
constexpr std::uint64_t pack_word(const char* s, std::size_t n) {
  std::array<char, 8> bytes{};
  for (std::size_t i = 0; i < n; ++i) bytes[i] = s[i];
  return std::bit_cast<std::uint64_t>(bytes);
}

constexpr auto make_keyword_slots() {
  using K = SyntaxKind;
  struct Word {
    std::string_view text;
    K kind;
  };
  constexpr Word words[] = {
      {"and", K::AndKeyword},       {"break", K::BreakKeyword},   {"do", K::DoKeyword},
      {"else", K::ElseKeyword},     {"elseif", K::ElseIfKeyword}, {"end", K::EndKeyword},
      {"false", K::FalseKeyword},   {"for", K::ForKeyword},       {"function", K::FunctionKeyword},
      {"if", K::IfKeyword},         {"in", K::InKeyword},         {"local", K::LocalKeyword},
      {"nil", K::NilKeyword},       {"not", K::NotKeyword},       {"or", K::OrKeyword},
      {"repeat", K::RepeatKeyword}, {"return", K::ReturnKeyword}, {"then", K::ThenKeyword},
      {"true", K::TrueKeyword},     {"until", K::UntilKeyword},   {"while", K::WhileKeyword},
  };
  std::array<KeywordSlot, 64> slots{};
  for (const Word& w : words) {
    KeywordSlot& slot = slots[keyword_hash(static_cast<unsigned char>(w.text.front()),
                                           static_cast<unsigned char>(w.text.back()), w.text.size())];
    // A new keyword that lands in a used slot breaks the build here, and the hash must then be
    // changed.
    if (slot.length != 0) throw "keyword hash collision";  // stops the constant evaluation
    slot = KeywordSlot{pack_word(w.text.data(), w.text.size()), static_cast<std::uint8_t>(w.text.size()), w.kind};
  }
  return slots;
}
constexpr auto kKeywordSlots = make_keyword_slots();

// Masks keeping the first n bytes of a packed word, whatever the byte order.
constexpr auto make_prefix_masks() {
  // Nine entries, because the index is a length from 0 to 8.
  std::array<std::uint64_t, 9> masks{};
  for (std::size_t n = 0; n <= 8; ++n) {
    std::array<unsigned char, 8> bytes{};
    for (std::size_t i = 0; i < n; ++i) bytes[i] = 0xFF;
    masks[n] = std::bit_cast<std::uint64_t>(bytes);
  }
  return masks;
}
constexpr auto kPrefixMasks = make_prefix_masks();

// The kind of the name at s[0, n); `readable` bytes may be read from s (at least n).
inline SyntaxKind name_kind(const char* s, std::size_t n, std::size_t readable) {
  // The shortest keywords have two letters and the longest, `function`, has eight. The test also
  // keeps s[n - 1] and the mask index in range, including for an empty name.
  if (n < 2 || n > 8) return SyntaxKind::Name;
  const KeywordSlot& slot = kKeywordSlots[keyword_hash(static_cast<unsigned char>(s[0]),
                                                       static_cast<unsigned char>(s[n - 1]), n)];
  // An empty slot has length 0, which can't equal an n of 2 or more.
  if (slot.length != n) return SyntaxKind::Name;
  std::uint64_t word = 0;
  // A fixed 8-byte load is cheap but may take in bytes after the name, which the mask clears: for
  // `end` only the first three survive. Near the end of the text only n bytes are copied, so
  // nothing beyond it is read.
  if (readable >= 8) {
    std::memcpy(&word, s, 8);
    word &= kPrefixMasks[n];
  } else {
    std::memcpy(&word, s, n);
  }
  // Hash and length alone are not enough: `aad` shares slot and length with `and`, and only this
  // compare makes it a name.
  return word == slot.word ? slot.kind : SyntaxKind::Name;
}

}  // namespace

// Passes the view's own size as the readable count, so no byte past the view is touched. Any text
// that is not a keyword gives Name.
SyntaxKind keyword_kind(std::string_view s) { return name_kind(s.data(), s.size(), s.size()); }

// Returns the number of `=` between the two brackets, or -1 when no long bracket opens here: `[[`
// gives 0, `[==[` gives 2, `[=x` gives -1. The body then starts at `at` + 2 + level. cursor_ is
// not moved.
int Lexer::long_bracket_level(TextSize at) const {
  // text_[at] == '['
  TextSize i = at + 1;
  int level = 0;
  while (i < len_ && text_[i] == '=') ++i, ++level;
  if (i < len_ && text_[i] == '[') return level;
  return -1;
}

// `i` is the first byte after the opening bracket. On success cursor_ stands just past the closing
// bracket, otherwise at the end of the text. `nested` is only ever set, never cleared, so the
// caller starts it at false.
bool Lexer::scan_long_body(TextSize i, int level, bool& nested) {
  const char* p = text_.data();
  while (i < len_) {
    if (level != 0) {
      // Only `]` matters at levels above 0.
      const void* hit = std::memchr(p + i, ']', len_ - i);
      if (hit == nullptr) break;
      i = static_cast<TextSize>(static_cast<const char*>(hit) - p);
    }
    const char c = p[i];
    if (c == ']') {
      TextSize j = i + 1;
      int eq = 0;
      while (j < len_ && p[j] == '=') ++j, ++eq;
      // The `=` count must match the opening exactly. At level 2, in `]=]==]` the first `]` is
      // followed by one `=`, so scanning resumes at the second `]`, which begins the real close.
      if (j < len_ && p[j] == ']' && eq == level) {
        cursor_ = j + 1;
        return true;
      }
      // Resume right after the `=` run; that byte may open the real close.
      i = eq > 0 ? j : i + 1;
      continue;
    }
    // Recorded for level 0 only, and the scan does not count depth: the first `]]` still ends the
    // body.
    if (c == '[' && level == 0 && i + 1 < len_ && p[i + 1] == '[') nested = true;
    ++i;
  }
  cursor_ = len_;
  return false;
}

std::uint32_t Lexer::lex_string(TextSize start, char quote) {
  const char* p = text_.data();
  TextSize i = start + 1;
  LexStatus status = LexStatus::Complete;
  while (true) {
    // Jumps over ordinary bytes, so the code below only meets the closing quote, a backslash or a
    // line break.
    i = byte_runs::string_stop(p, i, len_, quote);
    if (i >= len_) {
      cursor_ = len_;
      return pack(SyntaxKind::String, LexStatus::UnterminatedString);
    }
    const char c = p[i];
    if (c == quote) {
      cursor_ = i + 1;
      return pack(SyntaxKind::String, status);
    }
    if (c == '\n' || c == '\r') {
      // The line break stays outside the string and becomes a Newline token of its own.
      cursor_ = i;
      return pack(SyntaxKind::String, LexStatus::UnterminatedString);
    }
    if (c == '\\') {
      ++i;
      // A backslash as the last byte loops back once, where the end-of-text test reports the
      // string as unterminated.
      if (i >= len_) continue;
      const char e = p[i];
      if (e == '\n' || e == '\r') {
        // An escaped line break; \r\n and \n\r count as one break.
        if (i + 1 < len_ && (p[i + 1] == '\n' || p[i + 1] == '\r') && p[i + 1] != e) ++i;
        ++i;
        continue;
      }
      if (is_digit(static_cast<unsigned char>(e))) {
        int value = 0;
        int count = 0;
        // Takes at most three digits: `\0651` is the escape 065 followed by a plain `1`. `\300`
        // exceeds a byte and marks the token, but scanning goes on so that it still ends at its
        // quote. A string that turns out unterminated reports that status instead.
        while (count < 3 && i < len_ && is_digit(static_cast<unsigned char>(p[i]))) {
          value = value * 10 + (p[i] - '0');
          ++i, ++count;
        }
        if (value > 255) status = LexStatus::EscapeTooLarge;
        continue;
      }
      // Steps over the escaped byte, which is how `\"` and `\\` avoid ending the string or
      // starting another escape.
      ++i;
      continue;
    }
  }
}

// Takes the whole extent first and judges it afterwards, so `3x` is one malformed number and not a
// number followed by a name.
std::uint32_t Lexer::lex_number(TextSize start) {
  // Lua 5.1 numeral extent: [0-9.]*, an optional exponent sign after e/E, then [A-Za-z0-9_]*.
  const char* p = text_.data();
  TextSize i = start;
  while (i < len_ && (is_digit(static_cast<unsigned char>(p[i])) || p[i] == '.')) ++i;
  if (i < len_ && (p[i] == 'e' || p[i] == 'E')) {
    ++i;
    // A sign belongs to the number only when the e directly follows the leading digits and points.
    // `1e+5` is one token, but `0x1e+5` splits into `0x1e`, `+` and `5`, because its e is read by
    // the loop below.
    if (i < len_ && (p[i] == '+' || p[i] == '-')) ++i;
  }
  while (i < len_ && is_ident(static_cast<unsigned char>(p[i]))) ++i;
  cursor_ = i;
  const bool ok = valid_numeral(std::string_view(p + start, i - start));
  return pack(SyntaxKind::Number, ok ? LexStatus::Complete : LexStatus::MalformedNumber);
}

std::uint32_t Lexer::lex_non_ascii(TextSize start) {
  const unicode::Decoded d = unicode::decode_utf8(text_.substr(start));
  if (!d.valid) {
    // Only one byte is consumed on a decoding failure, so lexing picks up again at the very next
    // byte.
    cursor_ = start + 1;
    return pack(SyntaxKind::Invalid);
  }
  // A byte order mark counts as plain whitespace at the very start of the text only.
  if (start == 0 && d.code_point == 0xFEFF) {
    cursor_ = start + d.length;
    return pack(SyntaxKind::Whitespace);
  }
  if (unicode::is_alphabetic(d.code_point)) {
    TextSize i = start + d.length;
    while (i < len_) {
      const auto c = static_cast<unsigned char>(text_[i]);
      // ASCII bytes skip the decoder and follow the same name rule as elsewhere.
      if (c < 0x80) {
        if (!is_ident(c)) break;
        ++i;
        continue;
      }
      const unicode::Decoded n = unicode::decode_utf8(text_.substr(i));
      // Numeric characters may continue a name but not start one, as with ASCII digits.
      if (!n.valid || !(unicode::is_alphabetic(n.code_point) || unicode::is_numeric(n.code_point))) break;
      i += n.length;
    }
    cursor_ = i;
    return pack(SyntaxKind::Name, LexStatus::NonAscii);
  }
  cursor_ = start + d.length;
  if (unicode::is_white_space(d.code_point)) return pack(SyntaxKind::Whitespace, LexStatus::NonAscii);
  return pack(SyntaxKind::Invalid);
}

std::uint32_t Lexer::lex_dash(TextSize start) {
  using K = SyntaxKind;
  const char* p = text_.data();
  if (!(start + 1 < len_ && p[start + 1] == '-')) {
    cursor_ = start + 1;
    return pack(K::Minus);
  }
  const TextSize after = start + 2;
  // `--[` opens a long comment only with a complete long bracket. `--[=x` falls through to the
  // line comment below.
  if (after < len_ && p[after] == '[') {
    const int level = long_bracket_level(after);
    if (level >= 0) {
      bool nested = false;
      // Skips both brackets and the `=` between them: for `--[==[` at offset 0, `after` is 2 and
      // the body starts at 6.
      const bool closed = scan_long_body(after + 2 + static_cast<TextSize>(level), level, nested);
      return pack(K::Comment, !closed ? LexStatus::UnterminatedComment
                                      : (nested ? LexStatus::NestedLongBracket : LexStatus::Complete));
    }
  }
  // Stops before the line break, which is lexed as its own token.
  cursor_ = byte_runs::line_end(p, after, len_);
  return pack(K::Comment);
}

// A long bracket wins over an index: `t[[a]]` is the name t and a string, whereas `t[i]` gives
// level -1 and a single `[`.
std::uint32_t Lexer::lex_square(TextSize start) {
  const int level = long_bracket_level(start);
  if (level < 0) {
    cursor_ = start + 1;
    return pack(SyntaxKind::LeftSquareBracket);
  }
  bool nested = false;
  const bool closed = scan_long_body(start + 2 + static_cast<TextSize>(level), level, nested);
  return pack(SyntaxKind::String, !closed ? LexStatus::UnterminatedString
                                          : (nested ? LexStatus::NestedLongBracket : LexStatus::Complete));
}

std::uint32_t Lexer::lex_shebang() {
  // A first line starting with `#` (a shebang) is skipped by the Lua loader.
  cursor_ = byte_runs::line_end(text_.data(), 1, len_);
  return pack(SyntaxKind::Comment);
}

namespace {

// What a token's first byte says: most tokens are names, blanks or one-byte tokens, and
// three tests on one table entry sort them with fewer mispredicted branches than a jump
// on the byte itself. Other entries go through the full switch.
constexpr std::uint8_t kLeadName = 0xFD;
// These markers share the table's byte with real SyntaxKind values, so no kind listed in `singles`
// may have a value from 0xFD to 0xFF.
constexpr std::uint8_t kLeadBlank = 0xFE;
constexpr std::uint8_t kLeadOther = 0xFF;

constexpr auto make_leads() {
  using K = SyntaxKind;
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kLeadOther;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kLeadName;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kLeadName;
  t['_'] = kLeadName;
  for (int c : {0x20, 0x09, 0x0B, 0x0C}) t[c] = kLeadBlank;  // space, tab, vertical tab, form feed
  // Only bytes that form a whole token whatever follows belong here. `=`, `-`, `[`, `.` and `\r`
  // need a look at the next byte and so stay with the full switch.
  const std::pair<char, K> singles[] = {
      {'\n', K::Newline},         {'(', K::LeftBracket}, {')', K::RightBracket}, {'{', K::LeftCurlyBracket},
      {'}', K::RightCurlyBracket}, {']', K::RightSquareBracket}, {'+', K::Plus}, {'*', K::Asterisk},
      {'/', K::Slash},             {'%', K::Modulo},      {'^', K::Hat},          {';', K::Semicolon},
      {':', K::Colon},             {',', K::Comma},
  };
  for (const auto& [c, kind] : singles) t[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(kind);
  return t;
}
constexpr auto kLeads = make_leads();

}  // namespace

[[gnu::always_inline]] inline std::uint32_t Lexer::scan(TextSize start) {
  using K = SyntaxKind;
  // The end is judged by length, not by a zero byte, and cursor_ stays where it is, so asking
  // again gives the same answer.
  if (start >= len_) [[unlikely]] return pack(K::Invalid, LexStatus::EndOfInput);
  const char* p = text_.data();
  const auto c = static_cast<unsigned char>(p[start]);
  const std::uint8_t lead = kLeads[c];
  if (lead == kLeadName) {
    const TextSize i = byte_runs::ident_end(p, start + 1, len_);
    cursor_ = i;
    // Passing everything left in the text as readable is what lets name_kind use its 8-byte load
    // for most names.
    return pack(name_kind(p + start, i - start, len_ - start));
  }
  if (lead == kLeadBlank) {
    cursor_ = byte_runs::blank_end(p, start + 1, len_);
    return pack(K::Whitespace);
  }
  if (lead != kLeadOther) {
    cursor_ = start + 1;
    // For one-byte tokens the table entry is the kind itself.
    return pack(static_cast<K>(lead));
  }
  auto one = [&](K kind) {
    cursor_ = start + 1;
    return pack(kind);
  };
  auto two = [&](K kind) {
    cursor_ = start + 2;
    return pack(kind);
  };
  auto next_is = [&](char ch) { return start + 1 < len_ && p[start + 1] == ch; };

  switch (c) {
    case '0' ... '9':
      return lex_number(start);
    case '\r':
      // `\r\n` is one Newline token; a lone `\r` is one as well.
      return next_is('\n') ? two(K::Newline) : one(K::Newline);
    case '"':
    case '\'':
      return lex_string(start, static_cast<char>(c));
    case '-':
      return lex_dash(start);
    case '.':
      // Longer forms are tried first, so `...` is not split. `.5` starts a number, but in `..5`
      // the two dots are taken as Concat's token before the digit is seen.
      if (next_is('.')) {
        if (start + 2 < len_ && p[start + 2] == '.') {
          cursor_ = start + 3;
          return pack(K::TripleDot);
        }
        return two(K::DoubleDot);
      }
      if (start + 1 < len_ && is_digit(static_cast<unsigned char>(p[start + 1]))) return lex_number(start);
      return one(K::Dot);
    case '[':
      return lex_square(start);
    case '=':
      return next_is('=') ? two(K::EqualsBoolean) : one(K::Assign);
    case '<':
      return next_is('=') ? two(K::LessThanOrEquals) : one(K::LessThan);
    case '>':
      return next_is('=') ? two(K::GreaterThanOrEquals) : one(K::GreaterThan);
    case '~':
      return next_is('=') ? two(K::NotEqualsBoolean) : one(K::Invalid);
    case '#':
      if (start == 0) return lex_shebang();
      return one(K::Hash);
    default:
      break;
  }
  if (c >= 0x80) return lex_non_ascii(start);
  // Other ASCII bytes, such as `!` or `@`, become one-byte Invalid tokens, so every call before
  // the end of the text moves forward.
  return one(K::Invalid);
}

// The start is saved first because scan moves cursor_. At the end of the text the token is empty,
// with status EndOfInput.
LexToken Lexer::next_token() {
  const TextSize start = cursor_;
  const std::uint32_t packed = scan(start);
  return LexToken{start, cursor_, static_cast<SyntaxKind>(packed & 0xFFu), static_cast<LexStatus>(packed >> 8)};
}

// Fills tokens first to last - 1 and returns the index after the last one stored. Token i spans
// bounds[i] to bounds[i + 1], so bounds needs last + 1 entries, and bounds[first] is not written
// here. A later call can go on from the returned index, as cursor_ keeps the place. `ended` is
// only set, never reset.
std::uint32_t Lexer::lex_run(TextSize* bounds, SyntaxKind* kinds, std::uint32_t first, std::uint32_t last,
                             std::vector<LexProblem>& problems, bool& ended) {
  std::uint32_t i = first;
  for (; i < last; ++i) {
    const std::uint32_t packed = scan(cursor_);
    const auto status = static_cast<LexStatus>(packed >> 8);
    if (status != LexStatus::Complete) [[unlikely]] {
      if (status == LexStatus::EndOfInput) {
        // The end marker takes a slot but is not counted in the result. If the text ends just as
        // the run fills up, `ended` stays untouched and the next call finds the end.
        kinds[i] = kNoToken;
        bounds[i + 1] = len_;
        ended = true;
        return i;
      }
      // Problems name the token by index, not by text offset, and the token itself is still stored
      // below.
      problems.push_back(LexProblem{i, status});
    }
    bounds[i + 1] = cursor_;
    kinds[i] = static_cast<SyntaxKind>(packed & 0xFFu);
  }
  return i;
}

}  // namespace orvane::syntax
