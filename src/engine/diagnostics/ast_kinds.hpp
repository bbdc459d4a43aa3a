// Which node kinds the typed views take as statements or expressions, read from tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace ast_kinds_detail {
// A slot for every byte, so no kind needs a range test.
using KindTable = std::array<bool, 256>;
constexpr KindTable table_of(std::initializer_list<syntax::SyntaxKind> kinds) {
  KindTable is{};
  for (const syntax::SyntaxKind kind : kinds) is[static_cast<std::size_t>(kind)] = true;
  return is;
}
}  // namespace ast_kinds_detail

// Blocks and value lists mix kinds, and the casts' switches are jumps whose target that mix
// keeps changing; a table read costs no jump.
// The kinds `syntax::Statement::cast` takes.
inline constexpr ast_kinds_detail::KindTable STATEMENT_NODE_KINDS = ast_kinds_detail::table_of({
    syntax::SyntaxKind::AssignStatement, syntax::SyntaxKind::LocalAssignStatement, syntax::SyntaxKind::FunctionCall,
    syntax::SyntaxKind::MethodCall, syntax::SyntaxKind::DoBlock, syntax::SyntaxKind::WhileLoop,
    syntax::SyntaxKind::RepeatUntilLoop, syntax::SyntaxKind::IfChain, syntax::SyntaxKind::ForCountLoop,
    syntax::SyntaxKind::ForInLoop, syntax::SyntaxKind::FunctionDefinition, syntax::SyntaxKind::ReturnStatement,
});

// The kinds `syntax::AstExpr::cast` takes.
inline constexpr ast_kinds_detail::KindTable EXPRESSION_NODE_KINDS = ast_kinds_detail::table_of({
    syntax::SyntaxKind::UnaryExpression, syntax::SyntaxKind::BinaryExpression, syntax::SyntaxKind::GroupedExpression,
    syntax::SyntaxKind::NameRef, syntax::SyntaxKind::DotAccess, syntax::SyntaxKind::BracketAccess,
    syntax::SyntaxKind::Literal, syntax::SyntaxKind::FunctionDefinition, syntax::SyntaxKind::FunctionCall,
    syntax::SyntaxKind::MethodCall, syntax::SyntaxKind::TableConstructor,
});

constexpr bool is_statement_kind(syntax::SyntaxKind kind) {
  return STATEMENT_NODE_KINDS[static_cast<std::uint8_t>(kind)];
}

constexpr bool is_expression_kind(syntax::SyntaxKind kind) {
  return EXPRESSION_NODE_KINDS[static_cast<std::uint8_t>(kind)];
}

}  // namespace orvane::engine::diagnostics
