// The word under the cursor inside an annotation comment (`---@type Foo.Bar[]` gives Foo.Bar).
#pragma once

#include <optional>
#include <string>

#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The dotted or dashed word at the offset in a "---" comment or a long comment whose text
// starts with "@"; none in a "@diagnostic" comment, off a word character or at the end.
std::optional<std::string> annotation_word_at(const syntax::SyntaxTree& tree, syntax::TextSize offset);

}  // namespace orvane::engine::analysis::queries
