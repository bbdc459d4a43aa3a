// The name token of a definition: where a declared name sits inside the range the
// analysis recorded for its definition.
#pragma once

#include <optional>
#include <string_view>

#include "syntax/text_range.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis {

// From the token at `from` on, the first `Name` or `Parameter` token whose text is `name`,
// among the tokens that start before `limit`.
std::optional<syntax::TextRange> name_token_range_at(const syntax::SyntaxTree& tree, syntax::TextSize from,
                                                     syntax::TextSize limit, std::string_view name);

}  // namespace orvane::engine::analysis
