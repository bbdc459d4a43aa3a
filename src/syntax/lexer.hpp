// Lua 5.1 lexer: cuts a text into lossless tokens, reporting problems as statuses.
#pragma once

#include <cstdint>
#include <string_view>

#include "syntax/syntax_kind.hpp"
#include "syntax/text_range.hpp"

namespace orvane::syntax {

enum class LexStatus : std::uint8_t {
  MalformedNumber = 0,
  UnterminatedString = 1,
  UnterminatedComment = 2,
  Complete = 3,
  EndOfInput = 4,
  // Lua 5.1 rejects these although the token's extent is clear.
  EscapeTooLarge = 5,    // a decimal escape above 255 in a quoted string
  NestedLongBracket = 6, // `[[` inside a level-0 long string or comment
  NonAscii = 7,          // a name or white space made of non-ASCII characters
};

struct LexToken {
  TextSize start = 0;
  TextSize end = 0;
  SyntaxKind kind = SyntaxKind::Invalid;
  LexStatus status = LexStatus::EndOfInput;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text), len_(static_cast<TextSize>(text.size())) {}

  // Inline so that the token is assembled in the caller's registers; the scanners return only
  // kind and status, packed into one integer, and move the cursor.
  LexToken next_token() {
    const TextSize start = cursor_;
    const std::uint32_t packed = scan(start);
    return LexToken{start, cursor_, static_cast<SyntaxKind>(packed & 0xFFu), static_cast<LexStatus>(packed >> 8)};
  }
  TextSize cursor() const { return cursor_; }

 private:
  std::uint32_t scan(TextSize start);
  // Out of line so that the common tokens stay on a small, fast path.
  [[gnu::noinline]] std::uint32_t lex_string(TextSize start, char quote);
  [[gnu::noinline]] std::uint32_t lex_number(TextSize start);
  [[gnu::noinline]] std::uint32_t lex_non_ascii(TextSize start);
  [[gnu::noinline]] std::uint32_t lex_dash(TextSize start);
  [[gnu::noinline]] std::uint32_t lex_square(TextSize start);
  [[gnu::noinline]] std::uint32_t lex_shebang();
  // With the cursor on `[`: the level when a long bracket opens there, else -1 (cursor unchanged).
  int long_bracket_level(TextSize at) const;
  // Scans a long bracket body; returns the status (Complete or not closed) and moves the cursor.
  bool scan_long_body(TextSize body, int level, bool& nested);

  std::string_view text_;
  TextSize len_;
  TextSize cursor_ = 0;
};

// The keyword kind of an ASCII name, or Name.
SyntaxKind keyword_kind(std::string_view name);

}  // namespace orvane::syntax
