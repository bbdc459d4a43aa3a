// Finding annotation lines among the comment tokens by their text, so diagnostics
// about annotations land on the line they concern.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "syntax/text_range.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis {

// `line` begins with `tag` ("---@class"), or with "--- @" and the rest of the tag.
bool annotation_line_matches(std::string_view line, std::string_view tag);
// The class that the text after a `---@class ` tag names: modifier dropped, cut before
// white space, ":" or "<".
std::string_view class_named_after_tag(std::string_view rest);
// `word` occurs in `text` with no word character on either side.
bool find_in_comment_text(std::string_view text, std::string_view word);
// The n-th comment (from 1) below `node` that matches `tag` and contains `word`.
std::optional<syntax::TextRange> find_annotation_in_subtree(const syntax::SyntaxTree& tree,
                                                            const syntax::SyntaxNode& node, std::string_view tag,
                                                            std::string_view word, std::size_t n);
// The `---@field` line of a field inside the `---@class` block of a class (the second one with `second`).
std::optional<syntax::TextRange> find_class_field_annotation(const syntax::SyntaxTree& tree,
                                                             const syntax::SyntaxNode& node,
                                                             std::string_view class_name,
                                                             std::string_view field_name, bool second);

}  // namespace orvane::engine::analysis
