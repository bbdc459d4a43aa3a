// The first and last tokens inside a node's text range, skipping the trivia the tree keeps inside nodes.
#pragma once

#include <optional>

#include "syntax/tree.hpp"

namespace orvane::syntax {

// A node keeps trailing trivia (white space, line breaks, even the comments of the next line)
// and some leading white space among its children; its text range covers only its
// significant tokens. These answer the tokens at the two ends of that range; none for a node
// without significant tokens. Binary searches over the token starts: no walk, no allocation.
std::optional<SyntaxToken> first_significant_token(const SyntaxNode& node);
std::optional<SyntaxToken> last_significant_token(const SyntaxNode& node);

}  // namespace orvane::syntax
