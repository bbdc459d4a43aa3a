// Parser: expressions, suffixes, calls, table constructors and the expression limits.
#include "platform/invariant.hpp"
#include "syntax/parser_impl.hpp"

namespace orvane::syntax {

namespace {

using K = SyntaxKind;

// `left` is compared with the caller's minimum, and `right` becomes the minimum for the right
// operand. Left below right groups to the left: in `a - b - c` the operand `b` is read with
// minimum 10, the second `-` has left 9 and is refused there, so `a - b` closes first.
struct Power {
  std::uint8_t left;
  std::uint8_t right;
};

// Binding powers; left 0 means "not a binary operator".
constexpr Power binding_power(K k) {
  switch (k) {
    case K::OrKeyword: return {1, 2};
    case K::AndKeyword: return {3, 4};
    case K::EqualsBoolean: case K::NotEqualsBoolean: case K::LessThanOrEquals:
    case K::GreaterThanOrEquals: case K::LessThan: case K::GreaterThan:
      return {5, 6};
    // Left above right groups to the right: in `a .. b .. c` the right operand is read with
    // minimum 7, so the second `..` with left 8 joins it. `^` does the same with 15 and 14.
    case K::DoubleDot: return {8, 7};
    case K::Plus: case K::Minus: return {9, 10};
    case K::Asterisk: case K::Slash: case K::Modulo: return {11, 12};
    case K::Hat: return {15, 14};
    default: return {0, 0};
  }
}

// Lies between `*` (left 11) and `^` (left 15): `-a ^ b` becomes `-(a ^ b)`, while `-a * b`
// becomes `(-a) * b`.
constexpr std::uint8_t kUnaryPower = 12;
constexpr std::uint32_t kExpressionNestingLimit = 999;  // more open nodes than this: skip
constexpr std::uint32_t kTreeDepthLimit = 10000;

}  // namespace

// Tells whether wrapping the children from `cp` in one more node would pass the depth limit.
// Chains such as `a + a + a` deepen the left side in a loop without leaving more nodes open, so
// the nesting limit does not catch them. With 10 open nodes a child height of 9989 still fits
// (10000), 9990 does not (10001).
bool Parser::over_length_limit(std::uint32_t cp) const {
  return b_.open_node_count() + b_.max_child_height_from(cp) + 1 > kTreeDepthLimit;
}

// Reads one operand, then folds in operators whose left power is at least `min_power`. False means
// that nothing but trivia was consumed; reporting the missing expression is left to the caller.
bool Parser::parse_expression(std::uint8_t min_power) {
  skip_trivia();
  if (b_.open_node_count() > kExpressionNestingLimit) return skip_unanalyzed_expression(SkipMode::Nesting);
  // Taken after the trivia, so a binary node opened here later begins at its left operand and not
  // at the blanks before it.
  const std::uint32_t cp = b_.checkpoint();
  const LexToken t = peek();
  switch (t.kind) {
    case K::Minus:
    case K::Hash:
    case K::NotKeyword:
      b_.start_node(K::UnaryExpression);
      bump();
      skip_trivia();
      if (!expr(kUnaryPower)) error_at_next("expected expression after unary operator");
      b_.finish_node();
      break;
    case K::Name:
      b_.start_node(K::NameRef);
      bump();
      b_.finish_node();
      parse_suffixes(K::NameRef, false);
      break;
    case K::String:
    case K::Number:
      b_.start_node(K::Literal);
      bump();
      b_.finish_node();
      parse_suffixes(K::Literal, true);
      break;
    case K::TripleDot:
      if (!functions_.back().vararg) error_over("cannot use `...` outside a vararg function", t);
      [[fallthrough]];
    case K::NilKeyword:
    case K::TrueKeyword:
    case K::FalseKeyword:
      b_.start_node(K::Literal);
      bump();
      b_.finish_node();
      break;
    case K::LeftBracket:
      parse_grouped();
      parse_suffixes(K::GroupedExpression, false);
      break;
    case K::LeftCurlyBracket:
      // No suffixes are read after a table, so in `{}.x` the `.` is left to the caller; `({}).x`
      // goes through the grouped case and can be extended.
      parse_table_constructor();
      break;
    case K::FunctionKeyword: {
      b_.start_node(K::FunctionDefinition);
      bump();
      const bool vararg = parse_parameter_list();
      function_body(vararg);
      skip_trivia();
      if (!eat(K::EndKeyword)) error_at_next("`function` is not closed, expected `end`");
      b_.finish_node();
      break;
    }
    default:
      return false;
  }
  for (;;) {
    skip_trivia();
    const K op = peek_kind();
    const Power p = binding_power(op);
    if (p.left == 0 || p.left < min_power) return true;
    // The left operand is already in the tree, so the result is true however much of the rest is
    // skipped.
    if (over_length_limit(cp)) {
      skip_unanalyzed_expression(SkipMode::Length);
      return true;
    }
    b_.start_node_at(cp, K::BinaryExpression);
    bump();
    skip_trivia();
    if (!expr(p.right)) error_at_next("expected expression after operator");
    b_.finish_node();
  }
}

void Parser::parse_grouped() {
  b_.start_node(K::GroupedExpression);
  bump();
  skip_trivia();
  if (!expr(0)) error_at_next("expected expression in `()`");
  skip_trivia();
  if (!eat(K::RightBracket)) error_at_next("expected `)`");
  b_.finish_node();
}

// Each turn wraps the expression built so far in one more node, so `a.b[1]` becomes a
// BracketAccess around a DotAccess.
SyntaxKind Parser::parse_suffixes(SyntaxKind kind, bool literal_base) {
  for (;;) {
    // Must be read before the trivia, which is placed as further children: only now is the base
    // the last child, at `n - 1`.
    const std::uint32_t n = b_.checkpoint();
    const std::uint32_t cp = n == 0 ? 0 : n - 1;
    const bool newline = skip_trivia_noting_newline();
    const LexToken t = peek();
    switch (t.kind) {
      case K::LeftBracket:
        // Lua ends a literal before `(`: the parenthesis starts the next statement.
        if (literal_base) return kind;
        if (newline) {
          // Lua 5.1 refuses a call whose `(` starts a new line.
          error_over("ambiguous syntax (function call x new statement)", t);
          // The `(` stays pending, so it can open the next statement.
          return kind;
        }
        break;
      case K::String:
      case K::LeftCurlyBracket:
      case K::Dot:
      case K::LeftSquareBracket:
      case K::Colon:
        break;
      default:
        return kind;
    }
    if (over_length_limit(cp)) {
      skip_unanalyzed_expression(SkipMode::Length);
      return kind;
    }
    // Reported once per chain: in `"a".b(1)` the `.` raises the error, and with the flag cleared
    // the `(` is then read as an ordinary call.
    if (literal_base) {
      error_at_next("a literal must be in parentheses to be indexed or called");
      literal_base = false;
    }
    switch (t.kind) {
      case K::Dot: {
        // The dot is held until a name is seen. Without one it goes into the enclosing node and
        // the base keeps its kind. With one the node is opened first, and the held tokens must be
        // placed before the name is bumped, or the placing check stops the program.
        hold();
        hold_trivia();
        if (!at(K::Name)) {
          push_held();
          error_at_next("expected name after `.`");
          return kind;
        }
        b_.start_node_at(cp, K::DotAccess);
        push_held();
        bump();
        b_.finish_node();
        kind = K::DotAccess;
        break;
      }
      case K::LeftSquareBracket:
        b_.start_node_at(cp, K::BracketAccess);
        bump();
        skip_trivia();
        if (!expr(0)) error_at_next("expected expression in `[]`");
        skip_trivia();
        if (!eat(K::RightSquareBracket)) error_at_next("expected `]`");
        b_.finish_node();
        kind = K::BracketAccess;
        break;
      case K::Colon: {
        // Opened before the name is checked, unlike the dot case, so an incomplete `a:` still
        // counts as a MethodCall.
        b_.start_node_at(cp, K::MethodCall);
        bump();
        skip_trivia();
        if (!at(K::Name)) {
          error_at_next("expected name after `:`");
          b_.finish_node();
          return K::MethodCall;
        }
        bump();
        const bool nl = skip_trivia_noting_newline();
        const K a = peek_kind();
        if (a == K::String || a == K::LeftBracket || a == K::LeftCurlyBracket) {
          // Only reported: after `:name` the parenthesis can be nothing but arguments, so they are
          // parsed anyway.
          if (nl && a == K::LeftBracket) error_at_next("ambiguous syntax (function call x new statement)");
          parse_call_arguments();
        } else {
          error_at_next("expected function arguments");
        }
        b_.finish_node();
        kind = K::MethodCall;
        break;
      }
      default:
        b_.start_node_at(cp, K::FunctionCall);
        parse_call_arguments();
        b_.finish_node();
        kind = K::FunctionCall;
        break;
    }
  }
}

void Parser::parse_call_arguments() {
  skip_trivia();
  if (at_end()) return;
  b_.start_node(K::ArgumentList);
  switch (peek_kind()) {
    case K::String:
      // Built here without reading suffixes, so in `f"x".y` the `.y` applies to the call's result
      // and not to the string.
      b_.start_node(K::Literal);
      bump();
      b_.finish_node();
      break;
    case K::LeftBracket:
      bump();
      skip_trivia();
      if (!at(K::RightBracket)) parse_expression_list();
      skip_trivia();
      if (!eat(K::RightBracket)) error_at_next("expected `)`");
      break;
    case K::LeftCurlyBracket:
      parse_table_constructor();
      break;
    default:
      error_at_next("expected function arguments");
      break;
  }
  b_.finish_node();
}

// Returns the number of expressions read. A missing first one gives 0 without an error, while a
// missing one after a comma is reported and not counted: `1, 2,` gives 2.
std::uint32_t Parser::parse_expression_list() {
  skip_trivia();
  if (!expr(0)) return 0;
  std::uint32_t count = 1;
  for (;;) {
    skip_trivia();
    if (!at(K::Comma)) return count;
    bump();
    skip_trivia();
    if (!expr(0)) {
      error_at_next("expected expression after `,`");
      return count;
    }
    ++count;
  }
}

void Parser::parse_table_constructor() {
  b_.start_node(K::TableConstructor);
  bump();
  skip_trivia();
  if (!at(K::RightCurlyBracket)) {
    for (;;) {
      skip_trivia();
      if (at(K::RightCurlyBracket) || at_end()) break;
      const TextSize field_start = next_pos();
      b_.start_node(K::Field);
      const K k = peek_kind();
      bool leave = false;
      // Looking past the name separates `{x = 1}` from `{x}`, where `x` is an ordinary expression.
      if (k == K::Name && look_ahead_kind() == K::Assign) {
        bump();
        skip_trivia();
        bump();  // `=`
        skip_trivia();
        if (!expr(0)) error_at_next("expected expression after `=`");
      } else if (k == K::LeftSquareBracket) {
        bump();
        skip_trivia();
        if (!expr(0)) error_at_next("expected expression in `[]`");
        skip_trivia();
        if (!eat(K::RightSquareBracket)) error_at_next("expected `]`");
        skip_trivia();
        if (!eat(K::Assign)) {
          error_at_next("expected `=`");
        } else {
          skip_trivia();
          if (!expr(0)) error_at_next("expected expression after `=`");
        }
      } else if (!expr(0)) {
        leave = true;
      }
      b_.finish_node();
      if (leave) break;
      skip_trivia();
      if (at(K::Comma) || at(K::Semicolon)) {
        bump();
        continue;
      }
      if (at(K::RightCurlyBracket) || at_end()) break;
      // Guards against looping forever on a field that consumed nothing.
      if (next_pos() <= field_start) break;
      // With no separator, a keyword that belongs to a statement suggests that the `}` is missing,
      // so it is left for the enclosing block. Other tokens start a new field after an error, so
      // `{a b}` keeps both fields.
      bool stop = false;
      switch (peek_kind()) {
        case K::BreakKeyword: case K::DoKeyword: case K::ElseKeyword: case K::ElseIfKeyword:
        case K::EndKeyword: case K::ForKeyword: case K::IfKeyword: case K::InKeyword:
        case K::LocalKeyword: case K::RepeatKeyword: case K::ReturnKeyword: case K::ThenKeyword:
        case K::UntilKeyword: case K::WhileKeyword:
          stop = true;
          break;
        case K::FunctionKeyword:
          // `function (` is a value and may be the next field; `function name` is a statement.
          stop = look_ahead_kind() != K::LeftBracket;
          break;
        default:
          break;
      }
      if (stop) break;
      error_at_next("expected `,` or `}`");
    }
  }
  skip_trivia();
  if (!eat(K::RightCurlyBracket)) error_at_next("expected `}`");
  b_.finish_node();
}

// Returns the kind of the outermost node, so the caller can tell a call from a name or an access.
// At the end of the text it returns nothing and reports no error.
std::optional<SyntaxKind> Parser::parse_prefix_expression() {
  skip_trivia();
  if (at(K::Name)) {
    b_.start_node(K::NameRef);
    bump();
    b_.finish_node();
    return parse_suffixes(K::NameRef, false);
  }
  if (at(K::LeftBracket)) {
    parse_grouped();
    return parse_suffixes(K::GroupedExpression, false);
  }
  if (at_end()) return std::nullopt;
  error_at_next("expected name or `(`");
  return std::nullopt;
}

// Consumes the rest of an expression as flat tokens in the open node, without recursion, and
// covers them with one error. It finds the end from the bracket and block depth and from whether
// an operand is due.
bool Parser::skip_unanalyzed_expression(SkipMode mode) {
  skip_trivia();
  const TextSize start = next_pos();
  TextSize last = start;
  // Nesting mode starts where an operand is due; Length mode starts just after one.
  bool operand_expected = mode == SkipMode::Nesting;
  std::uint32_t depth = 0;
  for (;;) {
    const bool newline = skip_trivia_noting_newline();
    const LexToken t = peek();
    if (t.kind == kNoToken) break;
    bool update = true;
    if (depth == 0) {
      switch (t.kind) {
        case K::Name: case K::Number: case K::TripleDot: case K::Hash: case K::FalseKeyword:
        case K::FunctionKeyword: case K::NilKeyword: case K::NotKeyword: case K::TrueKeyword:
          if (!operand_expected) goto done;
          break;
        case K::String: case K::LeftBracket: case K::LeftCurlyBracket:
          // After an operand these tokens can be call arguments, but on a new line they are taken
          // as the end of the expression.
          if (!operand_expected && newline) goto done;
          break;
        case K::RightBracket: case K::RightCurlyBracket: case K::RightSquareBracket: case K::Semicolon:
        case K::Assign: case K::Comma: case K::BreakKeyword: case K::DoKeyword: case K::ElseKeyword:
        case K::ElseIfKeyword: case K::EndKeyword: case K::ForKeyword: case K::IfKeyword: case K::InKeyword:
        case K::LocalKeyword: case K::RepeatKeyword: case K::ReturnKeyword: case K::ThenKeyword:
        case K::UntilKeyword: case K::WhileKeyword:
          // At depth 0 these belong to the surrounding construct, so they stay pending.
          goto done;
        case K::LeftSquareBracket:
          break;
        default:
          // Operators, `.` and `:` need something after them, so the next name does not end the
          // expression.
          operand_expected = true;
          update = false;
          break;
      }
    }
    if (update) {
      switch (t.kind) {
        case K::Name: case K::String: case K::Number: case K::TripleDot: case K::FalseKeyword:
        case K::NilKeyword: case K::TrueKeyword:
          operand_expected = false;
          break;
        case K::LeftBracket: case K::LeftCurlyBracket: case K::LeftSquareBracket:
          operand_expected = true;
          ++depth;
          break;
        // One counter serves brackets and blocks alike. In `function() if x then end end` it runs
        // 1, 2, 1, 2, 1, 0.
        case K::RightBracket: case K::RightCurlyBracket: case K::RightSquareBracket: case K::EndKeyword:
        case K::UntilKeyword:
          operand_expected = false;
          if (depth > 0) --depth;
          break;
        // `while` and `for` are not counted, because their `do` already is.
        case K::DoKeyword: case K::FunctionKeyword: case K::IfKeyword: case K::RepeatKeyword:
          ++depth;
          break;
        default:
          operand_expected = true;
          break;
      }
    }
    // Updated for significant tokens only, so the error range leaves out trailing trivia.
    last = t.end;
    bump();
  }
done:
  if (last != start) {
    b_.push_not_analyzed_error(mode == SkipMode::Nesting
                                   ? "expression nested too deeply to analyze; it is not analyzed"
                                   : "expression too long to analyze; it is not analyzed from here on",
                               start, last);
  }
  return last != start;
}

}  // namespace orvane::syntax
