// Lua 5.1 lexer: cuts a text into lossless tokens, reporting problems as statuses.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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

// A token whose status is neither Complete nor EndOfInput, by its number.
struct LexProblem {
  std::uint32_t token;
  LexStatus status;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text), len_(static_cast<TextSize>(text.size())) {}

  LexToken next_token();
  // Lexes the tokens numbered from `first` into columns (token i ends at bounds[i + 1], its
  // kind in kinds[i]) until `last` or the end of input, appending problems in order. Returns
  // the number after the last token lexed; at the end of input that number's kind is the
  // no-token, its end the text's length, and `ended` is set.
  std::uint32_t lex_run(TextSize* bounds, SyntaxKind* kinds, std::uint32_t first, std::uint32_t last,
                        std::vector<LexProblem>& problems, bool& ended);
  TextSize cursor() const { return cursor_; }

 private:
  // The scanners return only kind and status, packed into one integer, and move the cursor.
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
