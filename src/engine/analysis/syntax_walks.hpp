// Control-flow and access-chain walks over the syntax tree: whether a block always
// exits, whether a loop can end, the names of an access chain, the enclosing function.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/analysis/model/maps.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis {

// Whether a call statement never returns; the caller decides.
using NeverReturns = std::function<bool(const syntax::SyntaxNode& call_statement)>;

bool block_always_exits(const syntax::SyntaxNode& block, const NeverReturns& never_returns);
// A while on literal true or a repeat until literal false without a break of its own.
bool loop_never_ends(const syntax::Statement& loop);
// A break of the current loop somewhere inside (nested loops and functions excluded).
bool block_has_break(const syntax::SyntaxNode& node);
bool expr_is_bool_literal(const syntax::AstExpr& expr, bool wanted);
// The Name tokens of a NameRef/DotAccess/BracketAccess chain (a MethodCall is not entered);
// answers whether the walk met a bracket access (without one, every Name is a path segment).
bool access_chain_name_tokens(const syntax::SyntaxNode& node, std::vector<syntax::SyntaxToken>& out);
// The function id of the nearest enclosing function definition, by its start offset.
std::optional<model::FunctionIndex> enclosing_function_of_node(
    const syntax::SyntaxTree& tree, std::uint32_t node, const model::OffsetMap<model::FunctionIndex>& functions);

}  // namespace orvane::engine::analysis
