// Searches over a node's children from a cursor: each returns the next match and
// moves the cursor past it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "syntax/syntax_kind.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis {

// The next child token of that kind (`do`, `then`, `in`, `:` ...).
std::optional<syntax::SyntaxToken> next_child_token(const syntax::SyntaxNode& node, std::size_t& cursor,
                                                    syntax::SyntaxKind kind);
// The next child node of one of the kinds.
std::optional<syntax::SyntaxNode> next_child_node(const syntax::SyntaxNode& node, std::size_t& cursor,
                                                  std::span<const syntax::SyntaxKind> kinds);

inline constexpr std::array<syntax::SyntaxKind, 2> CALL_NODE_KINDS{syntax::SyntaxKind::FunctionCall,
                                                                   syntax::SyntaxKind::MethodCall};
inline constexpr std::array<syntax::SyntaxKind, 4> ACCESS_NODE_KINDS{
    syntax::SyntaxKind::NameRef, syntax::SyntaxKind::DotAccess, syntax::SyntaxKind::MethodCall,
    syntax::SyntaxKind::BracketAccess};
inline constexpr std::array<syntax::SyntaxKind, 1> ARGUMENT_LIST_KINDS{syntax::SyntaxKind::ArgumentList};

// The next Name token once a `.` has been passed; the first `.` arms the search for good.
std::optional<syntax::SyntaxToken> next_name_after_dot(const syntax::SyntaxNode& node, std::size_t& cursor,
                                                       bool& armed);

}  // namespace orvane::engine::analysis
