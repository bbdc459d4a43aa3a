// Entry point of the error-tolerant Lua 5.1 parser.
#pragma once

#include <cstddef>
#include <string_view>

#include "syntax/tree.hpp"

namespace orvane::syntax::parser {

// Offsets are 32 bits and the all-ones value is reserved, so longer texts are refused.
inline constexpr std::size_t kMaxTextSize = 0xFFFFFFFEu;
inline constexpr std::string_view kTooLargeMessage =
    "text is too large to analyze: 4 GiB or more cannot be addressed";

// Parses any text into a lossless tree; problems are the tree's errors. A text
// longer than kMaxTextSize yields an empty tree with one error instead.
SyntaxTree parse(std::string_view text);

// `parse` with the size check made against `size` (lets the limit be tested
// without a 4 GiB buffer).
SyntaxTree parse_checked(std::string_view text, std::size_t size);

}  // namespace orvane::syntax::parser
