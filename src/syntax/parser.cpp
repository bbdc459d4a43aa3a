// Parser driver, token stream, blocks and statements.
#include "syntax/parser.hpp"

#include "platform/invariant.hpp"
#include "syntax/parser_impl.hpp"

namespace orvane::syntax {

namespace {

using K = SyntaxKind;

// These tokens end an inner block even when they are not its terminator. In `if a then while b do
// f() else`, the `else` ends the loop body, the `while` reports its missing `end`, and the `if`
// still gets its `else`.
bool is_block_closer(K k) {
  return k == K::ElseKeyword || k == K::ElseIfKeyword || k == K::EndKeyword || k == K::UntilKeyword;
}

bool is_statement_starter(K k) {
  switch (k) {
    case K::Name: case K::LeftBracket: case K::Semicolon: case K::BreakKeyword: case K::DoKeyword:
    case K::ElseKeyword: case K::ElseIfKeyword: case K::EndKeyword: case K::ForKeyword:
    case K::FunctionKeyword: case K::IfKeyword: case K::LocalKeyword: case K::RepeatKeyword:
    case K::ReturnKeyword: case K::UntilKeyword: case K::WhileKeyword:
      return true;
    default:
      // The end of input counts as a starter, otherwise the loop in recover_unexpected would not
      // stop there.
      return k == kNoToken;
  }
}

}  // namespace

Parser::Parser(std::string_view text)
    : b_(text), text_(text), len_(static_cast<TextSize>(text.size())), lexer_(text) {
  // function_body pushes and pops its scopes in pairs above this entry, so functions_.back() is
  // valid at the top level too.
  functions_.push_back(FunctionScope{true, 0});  // the chunk takes `...`
}

// Callable on an rvalue only, because the builder is moved out and the parser is spent. With
// kNoToken as terminator, only the end of input closes the top block.
SyntaxTree Parser::parse_prepared() && {
  block(kNoToken);
  return std::move(b_).finish();
}

// ---- blocks ----

void Parser::parse_block(SyntaxKind terminator) {
  b_.start_node(K::Block);
  skip_trivia();
  // Nested blocks are parsed by recursion, so this limit bounds the stack. The block is then
  // consumed token by token, but its node is still closed and its terminator is left for the
  // caller.
  if (b_.open_node_count() >= 992) {
    skip_deep_block();
    b_.finish_node();
    return;
  }
  // False at the start, so a leading `;` is reported. In `f();;` the first `;` passes and the
  // second is an error.
  bool semicolon_ok = false;
  const char* last_statement = nullptr;  // "return" or "break" once one was seen
  bool reported_after_last = false;
  for (;;) {
    const LexToken t = peek();
    if (t.kind == kNoToken) {
      if (terminator != kNoToken) error_at_next("block is not closed, expected `end`");
      break;
    }
    // The top block does not stop at a stray `end`: it goes on to parse_statement, which reports
    // and consumes it.
    if (terminator != kNoToken && (t.kind == terminator || is_block_closer(t.kind))) break;
    if (t.kind == K::Semicolon) {
      // Lua 5.1 has no empty statement: one `;` may follow each statement.
      if (!semicolon_ok) error_over("unexpected `;`", t);
      bump();
      semicolon_ok = false;
      skip_trivia();
      continue;
    }
    // Reported once per block, however many statements follow. A closer can reach this test only
    // in the top block and gets its own error from parse_statement.
    if (last_statement != nullptr && !reported_after_last && !is_block_closer(t.kind)) {
      error_at_next(std::string("expected end of block after `") + last_statement + "`");
      reported_after_last = true;
    }
    const std::size_t before = b_.token_count();
    const StatementEnd end = parse_statement();
    // The loop ends only because each statement consumes at least one token. A new statement form
    // that could return without consuming would loop forever here.
    platform::invariant(b_.token_count() > before, "parser made no progress in a block");
    semicolon_ok = true;
    if (end == StatementEnd::Last && last_statement == nullptr) {
      // Uses the copy of the token taken before parse_statement moved on. Only the first `return`
      // or `break` is remembered, so the message names the one that should have ended the block.
      last_statement = t.kind == K::ReturnKeyword ? "return" : "break";
    }
    skip_trivia();
  }
  b_.finish_node();
}

void Parser::skip_deep_block() {
  const TextSize start = next_pos();
  TextSize last = start;
  std::uint32_t depth = 0;
  for (;;) {
    const LexToken& t = peek();
    bool stop = false;
    switch (t.kind) {
      // `while` and `for` are not counted, because their `do` already is. In `while a do if b then
      // end end end` the depth goes 1, 2, 1, 0, and the last `end` closes the skipped block.
      case K::DoKeyword: case K::FunctionKeyword: case K::IfKeyword: case K::RepeatKeyword:
        ++depth;
        break;
      case K::EndKeyword: case K::UntilKeyword:
        if (depth == 0) stop = true; else --depth;
        break;
      case K::ElseKeyword: case K::ElseIfKeyword:
        // At depth 0 an `else` belongs to an `if` outside the skipped block; deeper ones belong to
        // an `if` being skipped.
        if (depth == 0) stop = true;
        break;
      default:
        if (t.kind == kNoToken) stop = true;
        break;
    }
    if (stop) break;
    if (!is_trivia(t.kind)) last = t.end;
    bump();
  }
  // The range stops at the last token that is not trivia. A block with nothing but trivia lost no
  // code, so it gets no error.
  if (last > start) b_.push_not_analyzed_error("block nested too deeply to analyze; it is not analyzed", start, last);
}

// `do` block `end` of a `while` or `for` loop; `not_closed` is the error when `end` is missing.
void Parser::do_loop_body(const LexToken& kw, const char* not_closed) {
  skip_trivia();
  if (!eat(K::DoKeyword)) {
    error_at_next("expected `do`");
    // Without `do` no body is read; the statements that follow are left to the enclosing block.
    return;
  }
  // The count is kept in the innermost function and raised only around the body. A `break` is
  // valid while it is above zero.
  ++functions_.back().loops;
  block(K::EndKeyword);
  --functions_.back().loops;
  skip_trivia();
  if (!eat(K::EndKeyword)) error_over(not_closed, kw);
}

void Parser::function_body(bool vararg) {
  // A new scope starts with no loops, so a `break` in a function written inside a loop is still an
  // error.
  functions_.push_back(FunctionScope{vararg, 0});
  block(K::EndKeyword);
  functions_.pop_back();
}

// ---- statements ----

Parser::StatementEnd Parser::parse_statement() {
  const LexToken t = peek();
  switch (t.kind) {
    case K::BreakKeyword:
      if (functions_.back().loops == 0) error_over("`break` outside a loop", t);
      // `break` gets no node of its own: its token goes straight into the enclosing block.
      bump();
      return StatementEnd::Last;
    case K::Name:
    case K::LeftBracket:
      parse_assignment_or_call();
      return StatementEnd::Normal;
    case K::DoKeyword: parse_do(); return StatementEnd::Normal;
    case K::WhileKeyword: parse_while(); return StatementEnd::Normal;
    case K::RepeatKeyword: parse_repeat(); return StatementEnd::Normal;
    case K::IfKeyword: parse_if(); return StatementEnd::Normal;
    case K::ForKeyword: parse_for(); return StatementEnd::Normal;
    case K::FunctionKeyword: parse_function_statement(); return StatementEnd::Normal;
    case K::LocalKeyword: parse_local(); return StatementEnd::Normal;
    case K::ReturnKeyword: parse_return(); return StatementEnd::Last;
    case K::ElseKeyword: case K::ElseIfKeyword: case K::EndKeyword: case K::UntilKeyword:
      bump();
      error_over("unexpected `" + token_text(t) + "`", t);
      return StatementEnd::Recovered;
    // Name, keywords and `(` have their own cases, and parse_block takes `;` and the end of input
    // first, so only tokens that cannot start a statement arrive here.
    default:
      recover_unexpected();
      return StatementEnd::Recovered;
  }
}

namespace {
bool is_assignable(K k) { return k == K::NameRef || k == K::DotAccess || k == K::BracketAccess; }
}  // namespace

void Parser::parse_assignment_or_call() {
  // Whether this is a call or an assignment shows only after the first expression. The checkpoint
  // lets nodes be opened later around what is already parsed.
  const std::uint32_t cp = b_.checkpoint();
  const TextSize target_start = next_pos();
  const std::optional<K> first = parse_prefix_expression();
  const TextSize target_end = b_.last_significant_end();
  skip_trivia();
  if (!at(K::Assign) && !at(K::Comma)) {
    // A method call without arguments was already reported by the suffix parser.
    if (first && *first != K::FunctionCall && *first != K::MethodCall) error_at_next("expected `=` or function call");
    return;
  }
  if (first && !is_assignable(*first)) error_over("cannot assign to this expression", target_start, target_end);
  b_.start_node_at(cp, K::VariableList);
  for (;;) {
    skip_trivia();
    if (!at(K::Comma)) break;
    bump();
    skip_trivia();
    const TextSize s = next_pos();
    const std::optional<K> k = parse_prefix_expression();
    if (k && !is_assignable(*k)) error_over("cannot assign to this expression", s, b_.last_significant_end());
    skip_trivia();
  }
  b_.finish_node();
  // Opened at the same checkpoint once the VariableList is closed, so it encloses that list: `a, b
  // = 1, 2` becomes an AssignStatement of VariableList, `=` and ExpressionList.
  b_.start_node_at(cp, K::AssignStatement);
  skip_trivia();
  if (!at(K::Assign)) {
    error_at_next("expected `=` or function call");
    b_.finish_node();
    return;
  }
  bump();
  b_.start_node(K::ExpressionList);
  if (parse_expression_list() == 0) error_at_next("expected expression after `=`");
  b_.finish_node();
  b_.finish_node();
}

void Parser::parse_do() {
  b_.start_node(K::DoBlock);
  const LexToken kw = peek();
  bump();
  // A plain `do` block leaves the loop count alone, so a `break` inside it still refers to the
  // loop around it.
  block(K::EndKeyword);
  skip_trivia();
  if (!eat(K::EndKeyword)) error_over("`do` is not closed, expected `end`", kw);
  b_.finish_node();
}

void Parser::parse_while() {
  b_.start_node(K::WhileLoop);
  const LexToken kw = peek();
  bump();
  skip_trivia();
  // Opened even if no expression follows, so a broken loop keeps its Condition child.
  b_.start_node(K::Condition);
  if (!expr(0)) error_over("expected expression after `while`", kw);
  b_.finish_node();
  do_loop_body(kw, "`while` is not closed, expected `end`");
  b_.finish_node();
}

void Parser::parse_repeat() {
  b_.start_node(K::RepeatUntilLoop);
  const LexToken kw = peek();
  bump();
  ++functions_.back().loops;
  block(K::UntilKeyword);
  // Lowered before the `until` expression, which is not part of the loop body.
  --functions_.back().loops;
  skip_trivia();
  if (eat(K::UntilKeyword)) {
    skip_trivia();
    // This expression is a direct child of the loop, with no Condition node around it, so
    // condition_expression finds nothing on a `repeat`.
    if (!expr(0)) error_at_next("expected expression after `until`");
  } else {
    error_over("`repeat` is not closed, expected `until`", kw);
  }
  b_.finish_node();
}

void Parser::parse_if() {
  b_.start_node(K::IfChain);
  parse_if_branch();
  skip_trivia();
  // Each `elseif` becomes a sibling IfBranch, not a nested chain, which is why one `end` closes
  // them all.
  while (at(K::ElseIfKeyword)) {
    parse_if_branch();
    skip_trivia();
  }
  if (at(K::ElseKeyword)) {
    b_.start_node(K::ElseBranch);
    bump();
    block(K::EndKeyword);
    b_.finish_node();
    skip_trivia();
  }
  if (!eat(K::EndKeyword)) error_at_next("`if` is not closed, expected `end`");
  b_.finish_node();
}

void Parser::parse_if_branch() {
  b_.start_node(K::IfBranch);
  const LexToken kw = peek();
  bump();
  skip_trivia();
  b_.start_node(K::Condition);
  if (!expr(0)) error_over("expected expression after condition", kw);
  b_.finish_node();
  skip_trivia();
  if (eat(K::ThenKeyword)) {
    // `elseif` and `else` end this block as well, through is_block_closer.
    block(K::EndKeyword);
  } else {
    error_at_next("expected `then` after condition");
  }
  b_.finish_node();
}

void Parser::parse_for() {
  const LexToken kw = peek();
  // The loop's node kind depends on the token after the first name, so the tokens up to there are
  // held back until the right node is open.
  hold();
  hold_trivia();
  if (!at(K::Name)) {
    b_.start_node(K::ForCountLoop);
    push_held();
    if (at_end()) {
      error_at_next("expected name after `for`");
    } else {
      const LexToken bad = peek();
      bump();
      error_over("expected name, found `" + token_text(bad) + "`", bad);
    }
    b_.finish_node();
    return;
  }
  const std::uint32_t name_at = pos_;
  hold();
  hold_trivia();
  if (!at(K::Assign)) {
    b_.start_node(K::ForInLoop);
    // Pushes only what precedes the name into the loop node. The name itself is released after the
    // NameList opens and so lands inside it.
    push_held_until(name_at);
    b_.start_node(K::NameList);
    push_held();
    for (;;) {
      skip_trivia();
      if (!at(K::Comma)) break;
      bump();
      skip_trivia();
      if (!at(K::Name)) {
        error_at_next("expected name");
        break;
      }
      bump();
      skip_trivia();
    }
    b_.finish_node();
    skip_trivia();
    if (eat(K::InKeyword)) {
      b_.start_node(K::ExpressionList);
      if (parse_expression_list() == 0) error_at_next("expected expression after `in`");
      b_.finish_node();
    } else {
      error_at_next("expected `in` after variable list");
    }
  } else {
    b_.start_node(K::ForCountLoop);
    // Here the name becomes a direct child of the loop, without a NameList, unlike in the `in`
    // form.
    push_held();
    bump();  // `=`
    skip_trivia();
    b_.start_node(K::ExpressionList);
    // Two or three expressions are valid, as in `1, 10` and `1, 10, 2`. A wrong count is reported,
    // but the body is still parsed.
    const std::uint32_t count = parse_expression_list();
    if (count == 0) {
      error_at_next("expected expression after `=`");
    } else if (count == 1) {
      error_at_next("expected `,` and a limit in numeric `for`");
    } else if (count > 3) {
      error_at_next("numeric `for` takes at most three expressions");
    }
    b_.finish_node();
  }
  do_loop_body(kw, "`for` is not closed, expected `end`");
  b_.finish_node();
}

void Parser::parse_function_statement() {
  b_.start_node(K::FunctionDefinition);
  const LexToken kw = peek();
  bump();
  skip_trivia();
  if (at(K::Name)) {
    const std::uint32_t cp = b_.checkpoint();
    bump();
    skip_trivia();
    if (at(K::Dot) || at(K::Colon)) {
      // One DotAccess wraps the whole path: `a.b:c` gives a flat row of names and separators, not
      // nested accesses. A plain `f` gets no wrapper.
      b_.start_node_at(cp, K::DotAccess);
      for (;;) {
        if (at(K::Dot)) {
          bump();
          skip_trivia();
          if (!at(K::Name)) {
            error_at_next("expected name after `.`");
            break;
          }
          bump();
          skip_trivia();
        } else if (at(K::Colon)) {
          bump();
          skip_trivia();
          if (at(K::Name)) {
            bump();
          } else {
            error_at_next("expected name after `:`");
          }
          // A `:` part ends the path, so anything after the method name is left to the parameter
          // list.
          break;
        } else {
          break;
        }
      }
      b_.finish_node();
    }
  } else {
    error_at_next("expected function name or parameters");
  }
  const bool vararg = parse_parameter_list();
  function_body(vararg);
  skip_trivia();
  if (!eat(K::EndKeyword)) error_over("`function` is not closed, expected `end`", kw);
  b_.finish_node();
}

void Parser::parse_local() {
  const LexToken kw = peek();
  // `local` is held because the next token decides between a LocalAssignStatement and a
  // FunctionDefinition.
  hold();
  hold_trivia();
  const LexToken next = peek();
  if (next.kind == K::Name) {
    b_.start_node(K::LocalAssignStatement);
    push_held();
    b_.start_node(K::NameList);
    bump();
    for (;;) {
      skip_trivia();
      if (!at(K::Comma)) break;
      bump();
      skip_trivia();
      if (!at(K::Name)) {
        error_at_next("expected name after `,`");
        break;
      }
      bump();
    }
    b_.finish_node();
    skip_trivia();
    if (at(K::Assign)) {
      bump();
      b_.start_node(K::ExpressionList);
      if (parse_expression_list() == 0) error_at_next("expected expression after `=`");
      b_.finish_node();
    }
    b_.finish_node();
    return;
  }
  if (next.kind == K::FunctionKeyword) {
    b_.start_node(K::FunctionDefinition);
    push_held();
    bump();
    skip_trivia();
    // Takes a single name. In `local function a.b()` the `.` is left over, and
    // parse_parameter_list reports the missing `(`.
    if (at(K::Name)) {
      bump();
    } else {
      error_at_next("expected function name");
    }
    const bool vararg = parse_parameter_list();
    function_body(vararg);
    skip_trivia();
    if (!eat(K::EndKeyword)) error_over("`function` is not closed, expected `end`", kw);
    b_.finish_node();
    return;
  }
  // Neither form fits, so no node is opened and the held tokens go straight into the enclosing
  // block.
  push_held();
  if (next.kind == kNoToken) {
    error_at_next("expected name or `function` after `local`");
    return;
  }
  bump();
  error_over("unexpected `" + token_text(next) + "`", next);
}

void Parser::parse_return() {
  b_.start_node(K::ReturnStatement);
  bump();
  skip_trivia();
  const K k = peek_kind();
  if (k != kNoToken && !is_block_closer(k)) {
    b_.start_node(K::ExpressionList);
    // The count is ignored because a bare `return` is valid: `return;` leaves an empty
    // ExpressionList, while `return end` has none at all.
    parse_expression_list();
    b_.finish_node();
  }
  b_.finish_node();
}

void Parser::recover_unexpected() {
  // The current token is never a starter when parse_statement calls this, so at least one token is
  // consumed, as parse_block requires. A run such as `) )` gives one error.
  const TextSize start = next_pos();
  while (!is_statement_starter(peek_kind())) bump();
  error_over("unexpected token", start, next_pos());
}

bool Parser::parse_parameter_list() {
  skip_trivia();
  b_.start_node(K::ParameterList);
  if (!eat(K::LeftBracket)) {
    error_at_next("expected `(`");
    b_.finish_node();
    // Nothing is consumed without a `(`, so the caller reads the function body from this point.
    return false;
  }
  skip_trivia();
  bool vararg = false;
  if (!at(K::RightBracket)) {
    bool after_comma = false;
    for (;;) {
      skip_trivia();
      const LexToken t = peek();
      if (t.kind == K::TripleDot) {
        bump_as(K::ParameterVarArgs);
        vararg = true;
        // `...` must come last: in `(..., a)` the comma is then reported as a missing `)`.
        break;
      }
      if (t.kind == K::Name || is_keyword(t.kind)) {
        // A keyword is reported but still taken as a parameter, so the rest of the list is read
        // normally.
        if (t.kind != K::Name) error_over("expected parameter name, found `" + token_text(t) + "`", t);
        bump_as(K::Parameter);
      } else {
        // Reports the gap in `(a,)`. Without a comma before it, a bad token is reported once, by
        // the check for `)` below.
        if (after_comma) error_at_next("expected parameter name");
        break;
      }
      skip_trivia();
      if (!at(K::Comma)) break;
      bump();
      after_comma = true;
    }
  }
  skip_trivia();
  if (!eat(K::RightBracket)) error_at_next("expected `)`");
  b_.finish_node();
  return vararg;
}

namespace parser {

SyntaxTree parse_checked(std::string_view text, std::size_t size) {
  // Tested before a Parser exists, since its constructor casts the size to TextSize. An oversized
  // text gives a tree with one empty Block and a single error at offset 0.
  if (size > kMaxTextSize) {
    TreeBuilder b(std::string_view{});
    b.start_node(SyntaxKind::Block);
    b.finish_node();
    b.push_error(std::string(kTooLargeMessage), 0, 0);
    return std::move(b).finish();
  }
  return Parser(text).parse_prepared();
}

SyntaxTree parse(std::string_view text) { return parse_checked(text, text.size()); }

}  // namespace parser

}  // namespace orvane::syntax
