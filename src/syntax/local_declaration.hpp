// Whether a position lies in a `local` declaration (a `local` statement or `local function`).
#pragma once

#include "syntax/text_range.hpp"
#include "syntax/tree.hpp"

namespace orvane::syntax {

// Walks up from the token at the offset (the right one between two tokens) to the nearest
// block: true on a `local` statement or a function definition with the `local` keyword.
bool is_local_declaration_at(const SyntaxTree& tree, TextSize offset);

}  // namespace orvane::syntax
