// Typing an expression from its syntax alone, for code that exists only as parsed text
// (the `return <code>` snippet of an `expression<Env, T>` argument).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/value_type.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis {

// Asked for every name the typing meets.
using SnippetNameResolver = std::function<std::optional<core::ValueType>(std::string_view name)>;

// The type a node has by its syntax; none when its syntax does not decide one. Literal
// nodes get no type: typing them would give `string` without its text, and a literal
// snippet would then fail against a literal expectation.
std::optional<core::ValueType> syntactic_expr_type(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                   const SnippetNameResolver& resolver);

// The type of the expression a "return <code>" chunk returns: its first statement's first
// child node, and that node's first child node when it has one.
std::optional<core::ValueType> snippet_return_type(const syntax::SyntaxTree& chunk,
                                                   const SnippetNameResolver& resolver);

}  // namespace orvane::engine::analysis
