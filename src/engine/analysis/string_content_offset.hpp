// Where the content of a string literal begins.
#pragma once

#include "syntax/tree.hpp"

namespace orvane::engine::analysis {

// At a string token (between two tokens, the second): the offset past the string's opening
// delimiter (one quote, or `[`, the `=` signs and `[`); elsewhere the offset unchanged.
syntax::TextSize string_content_offset(const syntax::SyntaxTree& tree, syntax::TextSize offset);

}  // namespace orvane::engine::analysis
