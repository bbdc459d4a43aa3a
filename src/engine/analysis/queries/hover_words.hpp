// The small text rules of hover: joining two documentation parts, the name a declaration
// header is about, and the words of a hover text that may name types.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::engine::analysis::queries {

// Both joined with a blank line, else the one present, else none.
std::optional<std::string> join_docs(std::optional<std::string> first, std::optional<std::string> second);

// After a leading "(class) ", "(enum) ", "(enum key) " or "(alias) ": the run of ASCII
// letters, digits, "_", "." and "-"; none for any other text.
std::optional<std::string_view> hover_header_own_name(std::string_view text);

// The maximal runs of ASCII letters, digits, "_" and "." that begin with a letter or "_"
// (a trailing "." dropped), outside double-quoted literals, in order of appearance.
std::vector<std::string_view> hover_type_words(std::string_view text);

}  // namespace orvane::engine::analysis::queries
