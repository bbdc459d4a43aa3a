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
  const LexToken& peek() { return has_pending_ ? pending_ : lex_pending(); }
  const LexToken& lex_pending() {
    pending_ = lexer_.next_token();
    has_pending_ = true;
    if (pending_.status != LexStatus::Complete) [[unlikely]] lex_problem();
    return pending_;
  }
  // Reports the pending token's problem, or turns the end of input into the no-token.
  void lex_problem();
  SyntaxKind peek_kind() { return peek().kind; }
  bool at(SyntaxKind k) { return peek().kind == k; }
  bool at_end() { return peek().kind == kNoToken; }
  void bump() {
    const LexToken& t = peek();
    if (t.kind == kNoToken) return;
    b_.push_token(t.kind, t.start, t.end);
    has_pending_ = false;
  }
  void bump_as(SyntaxKind kind);
  void skip_trivia();
  // Skips trivia; true when a line break was among it.
  bool skip_trivia_noting_newline();
  bool eat(SyntaxKind kind);
  // Takes the current token off the stream into the held list.
  void hold();
  void hold_trivia(bool whitespace_only);
  void push_held() { push_held_range(0, held_.size()); }
  void push_held_range(std::size_t from, std::size_t to);
  // The first significant kind after the pending token, read on a copy of the lexer.
  SyntaxKind look_ahead_kind();
  TextSize next_pos();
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
  LexToken pending_{};
  bool has_pending_ = false;
  std::vector<LexToken> held_;
  std::vector<FunctionScope> functions_;
};

}  // namespace orvane::syntax
