// Overload lines inserted above a function's definition in a stub text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::stub_gen {

// Nothing when `text` has no "function {name}(" line; else the rebuilt text, equal to
// `text` when no line was added.
std::optional<std::string> insert_stub_overloads(std::string_view text, std::string_view function_name,
                                                 const std::vector<std::string>& overload_lines);

}  // namespace orvane::stub_gen
