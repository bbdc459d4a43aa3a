// File-level string constants: `local NAME = "text"` whose statement is the only binding of NAME.
#pragma once

#include <string>
#include <unordered_map>

#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// NAME to the literal's text, quotes trimmed (long brackets kept). Candidates are the block's
// own `local` statements with one name and one string literal; a later one replaces an earlier
// one; a name bound anywhere else in the file (declared again, a parameter, a loop variable,
// a plain assignment target) is dropped.
using FileStringConstants = std::unordered_map<std::string, std::string>;
FileStringConstants file_string_constants(const syntax::SyntaxNode& block);

}  // namespace orvane::engine::annotations
