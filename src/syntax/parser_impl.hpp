// The parser's state and routines, shared by the statement and expression files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/grow_stack.hpp"
#include "syntax/lexer.hpp"
#include "syntax/tree_builder.hpp"

namespace orvane::syntax {

class Parser {
 public:
  explicit Parser(std::string_view text);
  SyntaxTree parse_prepared() &&;

 private:
  // What a statement was, for the rules on `;` and on statements that must end a block.
  enum class StatementEnd : std::uint8_t { Normal, Last, Recovered };
  enum class SkipMode : std::uint8_t { Nesting, Length };

  struct FunctionScope {
    bool vararg;
    std::uint32_t loops;
  };

  // ---- token stream ----
  // Tokens are lexed a run ahead straight into the tree's token columns. The token at `pos_`
  // is the pending one; tokens from the builder's count up to it are held (taken off the
  // stream, not yet placed). A token's lexing problem is reported when it is first looked at.
  SyntaxKind peek_kind() {
    if (pos_ >= ready_) [[unlikely]] reach();
    return kinds_[pos_];
  }
  LexToken peek() {
    const SyntaxKind k = peek_kind();
    return LexToken{bounds_[pos_], bounds_[pos_ + 1], k, LexStatus::Complete};
  }
  bool at(SyntaxKind k) { return peek_kind() == k; }
  bool at_end() { return peek_kind() == kNoToken; }
  void bump() {
    if (peek_kind() == kNoToken) return;
    place_pending();
  }
  void bump_as(SyntaxKind kind) {
    if (peek_kind() == kNoToken) return;
    kinds_[pos_] = kind;
    place_pending();
  }
  void place_pending() {
    if (b_.token_count() != pos_) [[unlikely]] placed_while_holding();
    b_.push_lexed();
    ++pos_;
  }
  [[noreturn, gnu::cold]] static void placed_while_holding();
  // Makes the token at `pos_` readable: lexes ahead when needed and reports its problem.
  void reach();
  // Lexes the next run of tokens; past the last one stands the no-token, at the text's end.
  void lex_ahead();
  void report_problem(LexStatus status, const LexToken& t);
  void skip_trivia() {
    if (is_trivia(peek_kind())) skip_trivia_run();
  }
  void skip_trivia_run();
  // Skips trivia; true when a line break was among it.
  bool skip_trivia_noting_newline();
  bool eat(SyntaxKind kind) {
    skip_trivia();
    if (peek_kind() != kind) return false;
    bump();
    return true;
  }
  // Takes the current token off the stream, holding it back from the tree.
  void hold() {
    if (peek_kind() == kNoToken) return;
    ++pos_;
  }
  void hold_trivia();
  // Places the held tokens before token `end`, or all of them.
  void push_held_until(std::uint32_t end) {
    while (b_.token_count() < end) b_.push_lexed();
  }
  void push_held() { push_held_until(pos_); }
  // The first significant kind after the pending token.
  SyntaxKind look_ahead_kind();
  TextSize next_pos() { return peek().start; }
  void error_at_next(std::string message);
  void error_over(std::string message, TextSize start, TextSize end);
  void error_over(std::string message, const LexToken& t) { error_over(std::move(message), t.start, t.end); }
  std::string token_text(const LexToken& t) const { return std::string(text_.substr(t.start, t.end - t.start)); }

  // ---- blocks and statements ----
  void parse_block(SyntaxKind terminator);
  void block(SyntaxKind terminator) {
    platform::grow_stack([&] { parse_block(terminator); });
  }
  void do_loop_body(const LexToken& kw, const char* not_closed);
  void skip_deep_block();
  StatementEnd parse_statement();
  void parse_assignment_or_call();
  void parse_do();
  void parse_while();
  void parse_repeat();
  void parse_if();
  void parse_if_branch();
  void parse_for();
  void parse_function_statement();
  void parse_local();
  void parse_return();
  void recover_unexpected();
  // Returns whether the list ends with `...`.
  bool parse_parameter_list();
  void function_body(bool vararg);

  // ---- expressions ----
  bool parse_expression(std::uint8_t min_power);
  bool expr(std::uint8_t min_power) {
    return platform::grow_stack([&] { return parse_expression(min_power); });
  }
  // Extends the last child expression; returns the kind of the outermost node.
  SyntaxKind parse_suffixes(SyntaxKind base, bool literal_base);
  void parse_call_arguments();
  std::uint32_t parse_expression_list();
  void parse_table_constructor();
  void parse_grouped();
  std::optional<SyntaxKind> parse_prefix_expression();
  bool skip_unanalyzed_expression(SkipMode mode);
  bool over_length_limit(std::uint32_t checkpoint) const;

  TreeBuilder b_;
  std::string_view text_;
  TextSize len_;
  Lexer lexer_;
  // The builder's token columns, lexed up to `lexed_` (and the no-token there once `lexed_all_`).
  TextSize* bounds_ = nullptr;
  SyntaxKind* kinds_ = nullptr;
  std::uint32_t lexed_ = 0;
  bool lexed_all_ = false;
  std::uint32_t pos_ = 0;
  // Tokens below this are lexed and have no unreported problem: peeking them needs no work.
  std::uint32_t ready_ = 0;
  std::vector<LexProblem> problems_;  // in token order
  std::size_t next_problem_ = 0;
  std::vector<FunctionScope> functions_;
};

}  // namespace orvane::syntax
