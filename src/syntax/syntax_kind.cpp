// Debug names of the syntax kinds.
#include "syntax/syntax_kind.hpp"

namespace orvane::syntax {

// Maps a kind to its name by using its numeric value as an index into a constant table, so the
// views it returns stay valid for the whole run.
std::string_view kind_name(SyntaxKind kind) {
  // Entries must stand in the order of the enum. A new kind needs its name at the same position:
  // one name too few still compiles and leaves the last entry empty, while one too many does not
  // compile.
  static constexpr std::string_view kNames[kSyntaxKindCount] = {
      "Invalid", "Whitespace", "Newline", "Comment", "Name", "String", "Number", "EoF", "Dot", "DoubleDot",
      "TripleDot", "LeftBracket", "RightBracket", "LeftCurlyBracket", "RightCurlyBracket", "LeftSquareBracket",
      "RightSquareBracket", "Minus", "Plus", "Asterisk", "Slash", "Modulo", "Semicolon", "Colon", "EqualsBoolean",
      "NotEqualsBoolean", "LessThanOrEquals", "GreaterThanOrEquals", "LessThan", "GreaterThan", "Assign", "Comma",
      "Hash", "Hat", "Block", "FunctionDefinition", "FunctionCall", "DoBlock", "WhileLoop", "RepeatUntilLoop",
      "ForCountLoop", "ForInLoop", "AssignStatement", "LocalAssignStatement", "ReturnStatement", "VariableList",
      "NameList", "ExpressionList", "BinaryExpression", "UnaryExpression", "GroupedExpression", "ArgumentList",
      "ParameterList", "Parameter", "ParameterVarArgs", "TableConstructor", "Condition", "IfChain", "IfBranch",
      "ElseBranch", "Field", "Literal", "NameRef", "DotAccess", "MethodCall", "BracketAccess", "AndKeyword",
      "BreakKeyword", "DoKeyword", "ElseKeyword", "ElseIfKeyword", "EndKeyword", "FalseKeyword", "ForKeyword",
      "FunctionKeyword", "IfKeyword", "InKeyword", "LocalKeyword", "NilKeyword", "NotKeyword", "OrKeyword",
      "RepeatKeyword", "ReturnKeyword", "ThenKeyword", "TrueKeyword", "UntilKeyword", "WhileKeyword",
  };
  const auto i = static_cast<unsigned>(kind);
  // Values past the table, such as kNoToken (87), answer "EoF" instead of reading out of bounds.
  return i < static_cast<unsigned>(kSyntaxKindCount) ? kNames[i] : std::string_view("EoF");
}

}  // namespace orvane::syntax
