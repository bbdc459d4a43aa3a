// The comparison form of a type text: texts that differ only in union order, redundant
// parentheses, the spelling of nil or the inside of table shapes compare equal.
#pragma once

#include <string>
#include <string_view>

namespace orvane::engine::analysis::queries {

// Every top-level `{...}` block collapsed to "{…}", then normalised.
std::string path_type_text(std::string_view text);

// Redundant parentheses removed (recursively) and top-level union members sorted, with nil
// folded into one trailing "?" or " | nil"; a text holding "fun(" is left alone.
std::string normalize_path_type_text(std::string_view text);

}  // namespace orvane::engine::analysis::queries
