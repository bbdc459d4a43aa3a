// Wiki type texts as annotation types, and a type guessed from a value's name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::stub_gen {

// The annotation type of a wiki type text: "any" when blank, "Enum." texts as they
// are, each "|" part mapped to its Lua spelling, a trailing "[]" kept after the union.
std::string normalize_wiki_type(std::string_view text);

// "boolean", "string" or "number" from the name's prefix or suffix, or nothing.
std::optional<std::string_view> guess_type_from_param_name(std::string_view name);

}  // namespace orvane::stub_gen
