// The kinds shared by syntax tokens and nodes, with their debug names.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvane::syntax {

// Numbers tokens and nodes in one byte-sized enum, so that a single value can describe either. The
// order carries meaning: is_keyword tests a range, and kind_name uses the value as an index.
// Inserting or moving a kind therefore means updating the name table, the count and kNoToken
// together.
enum class SyntaxKind : std::uint8_t {
  Invalid = 0,
  Whitespace,
  Newline,
  Comment,
  Name,
  String,
  Number,
  EoF,
  Dot,
  DoubleDot,
  TripleDot,
  LeftBracket,
  RightBracket,
  LeftCurlyBracket,
  RightCurlyBracket,
  LeftSquareBracket,
  RightSquareBracket,
  Minus,
  Plus,
  Asterisk,
  Slash,
  Modulo,
  Semicolon,
  Colon,
  EqualsBoolean,
  NotEqualsBoolean,
  LessThanOrEquals,
  GreaterThanOrEquals,
  LessThan,
  GreaterThan,
  Assign,
  Comma,
  Hash,
  Hat,
  // Node kinds run from here to BracketAccess (34 to 65); the values on both sides are token
  // kinds.
  Block,  // 34
  FunctionDefinition,
  FunctionCall,
  DoBlock,
  WhileLoop,
  RepeatUntilLoop,
  ForCountLoop,
  ForInLoop,
  AssignStatement,
  LocalAssignStatement,
  ReturnStatement,
  VariableList,
  NameList,
  ExpressionList,
  BinaryExpression,
  UnaryExpression,
  GroupedExpression,
  ArgumentList,
  ParameterList,
  Parameter,
  ParameterVarArgs,
  TableConstructor,
  Condition,
  IfChain,
  IfBranch,
  ElseBranch,
  Field,
  Literal,
  NameRef,
  DotAccess,
  MethodCall,
  BracketAccess,
  AndKeyword,  // 66
  BreakKeyword,
  DoKeyword,
  ElseKeyword,
  ElseIfKeyword,
  EndKeyword,
  FalseKeyword,
  ForKeyword,
  FunctionKeyword,
  IfKeyword,
  InKeyword,
  LocalKeyword,
  NilKeyword,
  NotKeyword,
  OrKeyword,
  RepeatKeyword,
  ReturnKeyword,
  ThenKeyword,
  TrueKeyword,
  UntilKeyword,
  WhileKeyword,  // 86
};

// One more than the last value, WhileKeyword = 86. It sizes the name table and bounds its lookup.
inline constexpr int kSyntaxKindCount = 87;
// The parser's "no token" value; never stored in a tree.
inline constexpr SyntaxKind kNoToken = static_cast<SyntaxKind>(87);

std::string_view kind_name(SyntaxKind kind);

constexpr bool is_trivia(SyntaxKind k) {
  return k == SyntaxKind::Whitespace || k == SyntaxKind::Newline || k == SyntaxKind::Comment;
}

// Holds only while the keywords stay one unbroken run from AndKeyword to WhileKeyword; a keyword
// added outside those ends would not be recognised.
constexpr bool is_keyword(SyntaxKind k) {
  return k >= SyntaxKind::AndKeyword && k <= SyntaxKind::WhileKeyword;
}

}  // namespace orvane::syntax
