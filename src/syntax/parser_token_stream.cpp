// Parser token stream: lexing a run ahead into the tree's columns, lexing problems, holding and look-ahead.
#include "platform/invariant.hpp"
#include "syntax/parser_impl.hpp"

namespace orvane::syntax {

namespace {

using K = SyntaxKind;

// Tokens lexed per run: enough to keep the lexer in one tight loop, few enough that the
// columns are still in the cache when the parser reads them.
constexpr std::uint32_t kLexRun = 512;

}  // namespace

void Parser::lex_ahead() {
  // Token indices stay below the limit; only the no-token may stand at it.
  const std::uint32_t end = lexed_ + std::min(kLexRun, ChildEntry::kMaxIndex - lexed_);
  // Room for the run and the no-token after it.
  const TreeBuilder::TokenColumns columns = b_.token_columns(end + 1);
  bounds_ = columns.bounds;
  kinds_ = columns.kinds;
  if (lexed_ == ChildEntry::kMaxIndex) {
    if (lexer_.next_token().status != LexStatus::EndOfInput) platform::invariant_stop("too many tokens for one syntax tree");
    kinds_[lexed_] = kNoToken;
    bounds_[lexed_ + 1] = len_;
    lexed_all_ = true;
    return;
  }
  lexed_ = lexer_.lex_run(bounds_, kinds_, lexed_, end, problems_, lexed_all_);
}

void Parser::reach() {
  while (pos_ >= lexed_ && !lexed_all_) lex_ahead();
  if (next_problem_ < problems_.size() && problems_[next_problem_].token == pos_) {
    const LexStatus status = problems_[next_problem_].status;
    ++next_problem_;
    report_problem(status, LexToken{bounds_[pos_], bounds_[pos_ + 1], kinds_[pos_], status});
  }
  std::uint32_t ready = lexed_all_ ? lexed_ + 1 : lexed_;
  if (next_problem_ < problems_.size()) ready = std::min(ready, problems_[next_problem_].token);
  ready_ = ready;
}

void Parser::report_problem(LexStatus status, const LexToken& t) {
  switch (status) {
    case LexStatus::EndOfInput:
    case LexStatus::Complete:
      break;
    case LexStatus::UnterminatedString:
      error_over("unterminated string", t);
      break;
    case LexStatus::UnterminatedComment:
      error_over("unterminated comment, expected closing `]]`", t.start, len_);
      break;
    case LexStatus::MalformedNumber:
      error_over("malformed number `" + token_text(t) + "`", t);
      break;
    case LexStatus::EscapeTooLarge:
      error_over("escape sequence too large", t);
      break;
    case LexStatus::NestedLongBracket:
      error_over("nesting of [[...]] is deprecated", t);
      break;
    case LexStatus::NonAscii:
      error_over("unexpected non-ASCII character", t);
      break;
  }
}

void Parser::placed_while_holding() { platform::invariant_stop("a token was placed while others were held"); }

void Parser::skip_trivia_run() {
  do {
    bump();
  } while (is_trivia(peek_kind()));
}

bool Parser::skip_trivia_noting_newline() {
  bool newline = false;
  for (;;) {
    const LexToken t = peek();
    if (!is_trivia(t.kind)) return newline;
    if (t.kind == K::Newline) {
      newline = true;
    } else if (t.kind == K::Comment && !newline) {
      const std::string_view s = text_.substr(t.start, t.end - t.start);
      newline = s.find_first_of("\r\n") != std::string_view::npos;
    }
    bump();
  }
}

void Parser::hold_trivia() {
  while (is_trivia(peek_kind())) hold();
}

SyntaxKind Parser::look_ahead_kind() {
  if (peek_kind() == kNoToken) return kNoToken;
  for (std::uint32_t i = pos_ + 1;; ++i) {
    while (i >= lexed_ && !lexed_all_) lex_ahead();
    const SyntaxKind k = kinds_[i];
    if (k == kNoToken || !is_trivia(k)) return k;
  }
}

void Parser::error_at_next(std::string message) {
  const TextSize p = next_pos();
  b_.push_error(std::move(message), p, p);
}

void Parser::error_over(std::string message, TextSize start, TextSize end) {
  b_.push_error(std::move(message), start, end);
}

}  // namespace orvane::syntax
