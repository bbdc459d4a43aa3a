// Two text forms the analysis recognises: the body of a Lua long comment and the
// path of a UI XML file.
#pragma once

#include <optional>
#include <string_view>

namespace orvane::engine::analysis {

// The body of `--[==[ body ]==]` (equal runs on both sides), as a slice of the text.
std::optional<std::string_view> strip_comment_dashes_bracket(std::string_view text);

// The final path component ends in a dot and "xml" in any case (the dot not first).
bool is_xml_file_path(std::string_view path);

}  // namespace orvane::engine::analysis
