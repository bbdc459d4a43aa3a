// Lua 5.1 lexer. Follows the reference Lua 5.1 on what it accepts; every byte lands in one token.
#include "syntax/lexer.hpp"

#include <cstring>

#include "syntax/unicode.hpp"

namespace orvane::syntax {
namespace {

enum : std::uint8_t { kDigit = 1, kAlpha = 2, kHex = 4, kSpace = 8, kIdent = 16 };

constexpr auto make_classes() {
  struct Table {
    std::uint8_t v[256]{};
  } t;
  for (int c = '0'; c <= '9'; ++c) t.v[c] = kDigit | kHex;
  for (int c = 'a'; c <= 'z'; ++c) t.v[c] = kAlpha;
  for (int c = 'A'; c <= 'Z'; ++c) t.v[c] = kAlpha;
  for (int c = 'a'; c <= 'f'; ++c) t.v[c] |= kHex;
  for (int c = 'A'; c <= 'F'; ++c) t.v[c] |= kHex;
  for (int c = 0; c < 256; ++c) {
    if (t.v[c] & (kDigit | kAlpha)) t.v[c] |= kIdent;
  }
  t.v[int('_')] = kIdent;
  t.v[int(' ')] = kSpace;
  t.v[int('\t')] = kSpace;
  t.v[0x0B] = kSpace;  // vertical tab
  t.v[0x0C] = kSpace;  // form feed
  return t;
}
constexpr auto kClasses = make_classes();

inline bool is_digit(unsigned char c) { return kClasses.v[c] & kDigit; }
inline bool is_alpha(unsigned char c) { return kClasses.v[c] & kAlpha; }
inline bool is_alnum(unsigned char c) { return kClasses.v[c] & (kDigit | kAlpha); }
inline bool is_hex(unsigned char c) { return kClasses.v[c] & kHex; }
inline bool is_ident(unsigned char c) { return kClasses.v[c] & kIdent; }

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
    if (i == digits) return false;
    if (i < n && (s[i] == 'p' || s[i] == 'P')) {  // hexadecimal exponent accepted by the C library
      ++i;
      const std::size_t exp = i;
      while (i < n && is_digit(static_cast<unsigned char>(s[i]))) ++i;
      if (i == exp) return false;
    }
    return i == n;
  }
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
    if (i == exp) return false;
  }
  return i == n;
}

}  // namespace

SyntaxKind keyword_kind(std::string_view s) {
  using K = SyntaxKind;
  if (s.size() < 2 || s.size() > 8) return K::Name;
  // Dispatch on the first letter, then compare the whole word.
  auto is = [&](const char* w, std::size_t n) { return s.size() == n && std::memcmp(s.data(), w, n) == 0; };
  switch (s[0]) {
    case 'a': return is("and", 3) ? K::AndKeyword : K::Name;
    case 'b': return is("break", 5) ? K::BreakKeyword : K::Name;
    case 'd': return is("do", 2) ? K::DoKeyword : K::Name;
    case 'e':
      if (is("end", 3)) return K::EndKeyword;
      if (is("else", 4)) return K::ElseKeyword;
      if (is("elseif", 6)) return K::ElseIfKeyword;
      return K::Name;
    case 'f':
      if (is("function", 8)) return K::FunctionKeyword;
      if (is("false", 5)) return K::FalseKeyword;
      if (is("for", 3)) return K::ForKeyword;
      return K::Name;
    case 'i':
      if (is("if", 2)) return K::IfKeyword;
      if (is("in", 2)) return K::InKeyword;
      return K::Name;
    case 'l': return is("local", 5) ? K::LocalKeyword : K::Name;
    case 'n':
      if (is("nil", 3)) return K::NilKeyword;
      if (is("not", 3)) return K::NotKeyword;
      return K::Name;
    case 'o': return is("or", 2) ? K::OrKeyword : K::Name;
    case 'r':
      if (is("return", 6)) return K::ReturnKeyword;
      if (is("repeat", 6)) return K::RepeatKeyword;
      return K::Name;
    case 't':
      if (is("then", 4)) return K::ThenKeyword;
      if (is("true", 4)) return K::TrueKeyword;
      return K::Name;
    case 'u': return is("until", 5) ? K::UntilKeyword : K::Name;
    case 'w': return is("while", 5) ? K::WhileKeyword : K::Name;
    default: return K::Name;
  }
}

int Lexer::long_bracket_level(TextSize at) const {
  // text_[at] == '['
  TextSize i = at + 1;
  int level = 0;
  while (i < len_ && text_[i] == '=') ++i, ++level;
  if (i < len_ && text_[i] == '[') return level;
  return -1;
}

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
      if (j < len_ && p[j] == ']' && eq == level) {
        cursor_ = j + 1;
        return true;
      }
      // Resume right after the `=` run; that byte may open the real close.
      i = eq > 0 ? j : i + 1;
      continue;
    }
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
      cursor_ = i;
      return pack(SyntaxKind::String, LexStatus::UnterminatedString);
    }
    if (c == '\\') {
      ++i;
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
        while (count < 3 && i < len_ && is_digit(static_cast<unsigned char>(p[i]))) {
          value = value * 10 + (p[i] - '0');
          ++i, ++count;
        }
        if (value > 255) status = LexStatus::EscapeTooLarge;
        continue;
      }
      ++i;
      continue;
    }
    ++i;
  }
}

std::uint32_t Lexer::lex_number(TextSize start) {
  // Lua 5.1 numeral extent: [0-9.]*, an optional exponent sign after e/E, then [A-Za-z0-9_]*.
  const char* p = text_.data();
  TextSize i = start;
  while (i < len_ && (is_digit(static_cast<unsigned char>(p[i])) || p[i] == '.')) ++i;
  if (i < len_ && (p[i] == 'e' || p[i] == 'E')) {
    ++i;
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
    cursor_ = start + 1;
    return pack(SyntaxKind::Invalid);
  }
  if (start == 0 && d.code_point == 0xFEFF) {
    cursor_ = start + d.length;
    return pack(SyntaxKind::Whitespace);
  }
  if (unicode::is_alphabetic(d.code_point)) {
    TextSize i = start + d.length;
    while (i < len_) {
      const auto c = static_cast<unsigned char>(text_[i]);
      if (c < 0x80) {
        if (!is_ident(c)) break;
        ++i;
        continue;
      }
      const unicode::Decoded n = unicode::decode_utf8(text_.substr(i));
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
  if (after < len_ && p[after] == '[') {
    const int level = long_bracket_level(after);
    if (level >= 0) {
      bool nested = false;
      const bool closed = scan_long_body(after + 2 + static_cast<TextSize>(level), level, nested);
      return pack(K::Comment, !closed ? LexStatus::UnterminatedComment
                                      : (nested ? LexStatus::NestedLongBracket : LexStatus::Complete));
    }
  }
  TextSize i = after;
  if (const void* nl = std::memchr(p + i, '\n', len_ - i)) {
    const TextSize end = static_cast<TextSize>(static_cast<const char*>(nl) - p);
    while (i < end && p[i] != '\r') ++i;
  } else {
    while (i < len_ && p[i] != '\r') ++i;
  }
  cursor_ = i;
  return pack(K::Comment);
}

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
  const char* p = text_.data();
  TextSize i = 1;
  while (i < len_ && p[i] != '\n' && p[i] != '\r') ++i;
  cursor_ = i;
  return pack(SyntaxKind::Comment);
}

std::uint32_t Lexer::scan(TextSize start) {
  using K = SyntaxKind;
  if (start >= len_) [[unlikely]] return pack(K::Invalid, LexStatus::EndOfInput);
  const char* p = text_.data();
  const auto c = static_cast<unsigned char>(p[start]);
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
    case ' ': case '\t': case 0x0B: case 0x0C: {
      TextSize i = start + 1;
      while (i < len_ && (kClasses.v[static_cast<unsigned char>(p[i])] & kSpace)) ++i;
      cursor_ = i;
      return pack(K::Whitespace);
    }
    case 'a' ... 'z': case 'A' ... 'Z': case '_': {
      TextSize i = start + 1;
      while (i < len_ && is_ident(static_cast<unsigned char>(p[i]))) ++i;
      cursor_ = i;
      return pack(keyword_kind(std::string_view(p + start, i - start)));
    }
    case '0' ... '9':
      return lex_number(start);
    case '\n':
      return one(K::Newline);
    case '\r':
      return next_is('\n') ? two(K::Newline) : one(K::Newline);
    case '"':
    case '\'':
      return lex_string(start, static_cast<char>(c));
    case '-':
      return lex_dash(start);
    case '.':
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
    case '(': return one(K::LeftBracket);
    case ')': return one(K::RightBracket);
    case '{': return one(K::LeftCurlyBracket);
    case '}': return one(K::RightCurlyBracket);
    case ']': return one(K::RightSquareBracket);
    case '+': return one(K::Plus);
    case '*': return one(K::Asterisk);
    case '/': return one(K::Slash);
    case '%': return one(K::Modulo);
    case '^': return one(K::Hat);
    case '#':
      if (start == 0) return lex_shebang();
      return one(K::Hash);
    case ';': return one(K::Semicolon);
    case ':': return one(K::Colon);
    case ',': return one(K::Comma);
    default:
      break;
  }
  if (c >= 0x80) return lex_non_ascii(start);
  return one(K::Invalid);
}

}  // namespace orvane::syntax
