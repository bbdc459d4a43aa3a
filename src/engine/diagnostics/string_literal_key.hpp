// The text of a node's first expression child when that child is a string literal.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

// The first expression child's source text with its leading and trailing quote characters
// removed, when that child is a string literal; none for any other expression or none at all.
// A view of the tree's source.
std::optional<std::string_view> first_string_literal_child_text(const syntax::SyntaxTree& tree, std::uint32_t node);

}  // namespace orvane::engine::diagnostics
