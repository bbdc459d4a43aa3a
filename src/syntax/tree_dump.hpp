// Text dump of a syntax tree: one line per node and token, indented by depth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "syntax/tree.hpp"

namespace orvane::syntax {

// Appends the dump of `node` and everything below it, starting at `depth`.
void dump_tree(const SyntaxTree& tree, std::uint32_t node, std::uint32_t depth, std::string& out);
std::string dump_tree(const SyntaxTree& tree);

// The token text as a double-quoted literal with \" \\ \n \r \t \0 and \u{hex} escapes.
std::string quote_token_text(std::string_view text);

}  // namespace orvane::syntax
