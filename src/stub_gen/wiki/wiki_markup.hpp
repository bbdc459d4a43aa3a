// Pattern replacements and line reading over wiki page text, shared by the wiki converters.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/regex.hpp"

namespace orvane::stub_gen {

// Type words a definition line may give without the apitype template (compared lower-cased).
inline constexpr std::array<std::string_view, 10> WIKI_PLAIN_TYPE_WORDS{
    "boolean", "number", "string", "table", "function", "nil", "any", "frame", "integer", "float"};

bool is_wiki_plain_type_word(std::string_view lowered);

// Every match of `pattern` replaced by `replacement`.
std::string replace_wiki_matches(const platform::Regex& pattern, std::string_view text, std::string_view replacement);
// Only the leftmost match replaced.
std::string replace_first_wiki_match(const platform::Regex& pattern, std::string_view text,
                                     std::string_view replacement);
// Every occurrence of `from` (not empty) replaced by `to`.
std::string replace_wiki_text(std::string_view text, std::string_view from, std::string_view to);

// "[[Target|Label]]" as its label, "[[Target]]" as its target.
std::string unlink_wiki_links(std::string_view text);

}  // namespace orvane::stub_gen
