// The token at a byte offset, preferring on a boundary the token that ends there.
#pragma once

#include <optional>

#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The token that holds the offset, or the one that ends at it when the offset is where
// a token starts (or the end of the text); none in an empty tree.
std::optional<syntax::SyntaxToken> left_token_at(const syntax::SyntaxTree& tree, syntax::TextSize offset);

}  // namespace orvane::engine::analysis::queries
