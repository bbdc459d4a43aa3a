// Joining type texts into one list: a text that would read as two items, or a
// function type whose returns would run into the next item, is put in parentheses.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvane::engine::analysis::queries {

struct TextNesting {
  // A "," outside brackets and double-quoted strings.
  bool top_level_comma = false;
  // A ":" right after the ")" that closes the outermost bracket (a function type with returns).
  bool top_level_return = false;
};

// One scan over the bytes: "(", "<", "[", "{" open a level and their partners close
// one (never below 0); text between double quotes is skipped.
TextNesting text_nesting_flags(std::string_view text);

// The texts joined with ", ". With two or more, a text with a top-level comma, and
// a text other than the last with a top-level return, is first wrapped in "(" ")".
std::string join_with_comma(std::span<const std::string> texts);

}  // namespace orvane::engine::analysis::queries
