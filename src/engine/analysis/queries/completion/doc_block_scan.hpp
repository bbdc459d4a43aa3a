// Token walks around a doc comment: the `---` lines of its block above it, and the function
// the block documents below it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The tag word of a `---@tag ...` comment ("---", at most one space, "@", the word up to white
// space); empty for any other comment.
std::string_view doc_tag_word(std::string_view comment_text);

// Walks back from the token before `comment` over the doc block: each `---` comment's text goes
// to `visit`; a comment of another form, a code token, or an empty line ends the walk.
void for_each_doc_line_above(const syntax::SyntaxTree& tree, std::uint32_t comment,
                             const std::function<void(std::string_view)>& visit);

// The function the comment's block documents: the first code token after it, no empty line
// between, that begins a function definition or an assignment of one. None otherwise.
std::optional<syntax::SyntaxNode> function_below_comment(const syntax::SyntaxTree& tree, std::uint32_t comment);

}  // namespace orvane::engine::analysis::queries
