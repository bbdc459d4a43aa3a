// Typed views over syntax nodes: statements, expressions, operators and table fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "syntax/tree.hpp"

namespace orvane::syntax {

enum class Operator : std::uint8_t {
  Or,
  And,
  Not,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  NotEqual,
  Equal,
  Concat,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Len,
  Pow,
};

// The operator a token kind stands for between two operands. Inline: binary nodes ask
// it of every token child.
inline std::optional<Operator> binary_operator_code(SyntaxKind kind) {
  switch (kind) {
    case SyntaxKind::OrKeyword: return Operator::Or;
    case SyntaxKind::AndKeyword: return Operator::And;
    case SyntaxKind::LessThan: return Operator::Less;
    case SyntaxKind::GreaterThan: return Operator::Greater;
    case SyntaxKind::LessThanOrEquals: return Operator::LessEqual;
    case SyntaxKind::GreaterThanOrEquals: return Operator::GreaterEqual;
    case SyntaxKind::NotEqualsBoolean: return Operator::NotEqual;
    case SyntaxKind::EqualsBoolean: return Operator::Equal;
    case SyntaxKind::DoubleDot: return Operator::Concat;
    case SyntaxKind::Plus: return Operator::Add;
    case SyntaxKind::Minus: return Operator::Sub;
    case SyntaxKind::Asterisk: return Operator::Mul;
    case SyntaxKind::Slash: return Operator::Div;
    case SyntaxKind::Modulo: return Operator::Mod;
    case SyntaxKind::Hat: return Operator::Pow;
    default: return std::nullopt;
  }
}

class Statement {
 public:
  enum class Kind : std::uint8_t {
    Assign,
    LocalAssign,
    Call,
    Do,
    While,
    RepeatUntil,
    If,
    ForCount,
    ForIn,
    FunctionDefinition,
    Return,
  };

  static std::optional<Statement> cast(SyntaxNode node);
  Kind kind() const { return kind_; }
  SyntaxNode node() const { return node_; }
  bool operator==(const Statement&) const = default;

 private:
  Statement(Kind k, SyntaxNode n) : kind_(k), node_(n) {}
  Kind kind_;
  SyntaxNode node_;
};

class AstExpr {
 public:
  enum class Kind : std::uint8_t {
    Unary,
    Binary,
    Grouped,
    Var,
    Literal,
    FunctionDefinition,
    Call,
    TableConstructor,
    VarArgs,
  };

  static std::optional<AstExpr> cast(SyntaxNode node);
  Kind kind() const { return kind_; }
  SyntaxNode node() const { return node_; }
  bool operator==(const AstExpr&) const = default;

 private:
  AstExpr(Kind k, SyntaxNode n) : kind_(k), node_(n) {}
  Kind kind_;
  SyntaxNode node_;
};

class AstItem {
 public:
  static std::optional<AstItem> cast(SyntaxNode node);
  bool is_statement() const { return std::holds_alternative<Statement>(value_); }
  const Statement* statement() const { return std::get_if<Statement>(&value_); }
  const AstExpr* expression() const { return std::get_if<AstExpr>(&value_); }
  SyntaxNode node() const;

 private:
  explicit AstItem(std::variant<Statement, AstExpr> v) : value_(std::move(v)) {}
  std::variant<Statement, AstExpr> value_;
};

std::vector<AstItem> collect_ast_items(SyntaxNode node);
std::vector<SyntaxToken> collect_name_tokens(SyntaxNode node);

struct FieldParts {
  enum class Kind : std::uint8_t { Named, Positional, Other };
  Kind kind = Kind::Other;
  std::string key;                // Named only
  std::optional<AstExpr> value;   // Named and Positional
};

// The same parts with the key as a view of the tree's text, and whether the field has a
// `[` (a bracketed key), for readers that keep no key.
struct FieldPartViews {
  FieldParts::Kind kind = FieldParts::Kind::Other;
  std::string_view key;
  std::optional<AstExpr> value;
  bool bracketed = false;
};

// A named field's key and value as nodes of the tree, the value not cast to an expression (a
// literal's cast reads its children), for readers that need only the value's node kind.
struct NamedFieldView {
  std::string_view key;  // empty for a field that is not named
  SyntaxNode value;
  bool key_is_first_child = false;
};

namespace Field {
FieldParts parts(SyntaxNode field);
FieldPartViews part_views(SyntaxNode field);
NamedFieldView named_view(SyntaxNode field);
}

// A Literal node's kind: VarArgs when it holds `...`.
AstExpr::Kind literal_expr_kind_scanned(SyntaxNode literal);
// The parser makes a literal of its one token, which answers without the scan.
[[gnu::always_inline]] inline AstExpr::Kind literal_expr_kind(SyntaxNode literal) {
  const SyntaxTree& tree = literal.tree();
  const NodeRecord& d = tree.node_record(literal.index());
  if (d.children_len == 1 && d.children_start < tree.child_entry_count()) {
    const ChildEntry only = tree.children()[d.children_start];
    if (only.is_token())
      return tree.token_kind(only.index()) == SyntaxKind::TripleDot ? AstExpr::Kind::VarArgs : AstExpr::Kind::Literal;
  }
  return literal_expr_kind_scanned(literal);
}

// The casts run for every child a statement or expression walk meets, so they are inline.
inline std::optional<Statement> Statement::cast(SyntaxNode n) {
  switch (n.kind()) {
    case SyntaxKind::AssignStatement: return Statement(Kind::Assign, n);
    case SyntaxKind::LocalAssignStatement: return Statement(Kind::LocalAssign, n);
    case SyntaxKind::FunctionCall: case SyntaxKind::MethodCall: return Statement(Kind::Call, n);
    case SyntaxKind::DoBlock: return Statement(Kind::Do, n);
    case SyntaxKind::WhileLoop: return Statement(Kind::While, n);
    case SyntaxKind::RepeatUntilLoop: return Statement(Kind::RepeatUntil, n);
    case SyntaxKind::IfChain: return Statement(Kind::If, n);
    case SyntaxKind::ForCountLoop: return Statement(Kind::ForCount, n);
    case SyntaxKind::ForInLoop: return Statement(Kind::ForIn, n);
    case SyntaxKind::FunctionDefinition: return Statement(Kind::FunctionDefinition, n);
    case SyntaxKind::ReturnStatement: return Statement(Kind::Return, n);
    default: return std::nullopt;
  }
}

[[gnu::always_inline]] inline std::optional<AstExpr> AstExpr::cast(SyntaxNode n) {
  switch (n.kind()) {
    case SyntaxKind::UnaryExpression: return AstExpr(Kind::Unary, n);
    case SyntaxKind::BinaryExpression: return AstExpr(Kind::Binary, n);
    case SyntaxKind::GroupedExpression: return AstExpr(Kind::Grouped, n);
    case SyntaxKind::NameRef: case SyntaxKind::DotAccess: case SyntaxKind::BracketAccess: return AstExpr(Kind::Var, n);
    case SyntaxKind::Literal: return AstExpr(literal_expr_kind(n), n);
    case SyntaxKind::FunctionDefinition: return AstExpr(Kind::FunctionDefinition, n);
    case SyntaxKind::FunctionCall: case SyntaxKind::MethodCall: return AstExpr(Kind::Call, n);
    case SyntaxKind::TableConstructor: return AstExpr(Kind::TableConstructor, n);
    default: return std::nullopt;
  }
}

}  // namespace orvane::syntax
