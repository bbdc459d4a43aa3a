// Overload lines inserted above a function's definition in a stub text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::stub_gen {

// Nothing when `text` has no line beginning "function {name}("; else the text rebuilt
// with "\n" line ends (a final one kept), the new overload lines standing between the
// definition's doc comment and the definition.
std::optional<std::string> insert_stub_overloads(std::string_view text, std::string_view function_name,
                                                 const std::vector<std::string>& overload_lines);

// False for an overload whose parameter names are the definition's own, and for a
// line the comment `lines[comment_start, definition_line)` already holds.
bool is_new_overload(std::string_view line, const std::vector<std::string>& definition_params,
                     const std::vector<std::string_view>& lines, std::size_t comment_start,
                     std::size_t definition_line);

}  // namespace orvane::stub_gen
