// Small text steps of doc-comment completion: Unicode white space, blanks and word ends.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvane::engine::analysis::queries {

// The text without its leading Unicode white space.
std::string_view skip_leading_white_space(std::string_view text);
// The text without leading and trailing Unicode white space.
std::string_view trim_annotation_text(std::string_view text);
// The byte offset of the first Unicode white-space character; npos when there is none.
std::size_t first_white_space(std::string_view text);
// True when the text begins with a Unicode white-space character.
bool starts_with_white_space(std::string_view text);
// True when the text holds a space or a tab (the blanks that end a tag word).
bool has_blank(std::string_view text);
inline bool is_blank_char(char c) { return c == ' ' || c == '\t'; }

}  // namespace orvane::engine::analysis::queries
