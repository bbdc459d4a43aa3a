// On-type formatting after Enter: the closing `end` or `until` of the block the entered line
// opens, on its own line below the cursor. Text alone, line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "server/lsp/handlers/record_conversions.hpp"

namespace orvane::server::lsp {

// `line` is the cursor line after the newline; the entered line is the one above it. None
// when nothing is to be inserted (also at line 0 or past the text's lines).
std::optional<std::vector<TextEdit>> on_type_formatting(std::string_view text, std::uint32_t line,
                                                        std::uint32_t character, bool utf8);

// Past the quoted string (backslash escapes) or long bracket opening at `start`; `limit`
// when it is not closed before; `start` when none opens there.
std::size_t skip_string_literal(std::string_view text, std::size_t start, std::size_t limit);

// The word `function` outside string literals and long brackets.
bool contains_function_keyword(std::string_view code);

// The line's leading run of spaces and tabs.
std::string_view leading_indent(std::string_view line);

}  // namespace orvane::server::lsp
