// Two small text operations: the numeric parameter of a stub line, and the wiki
// titles of structure pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::stub_gen {

// The name of a "---@param name type" line whose type is numeric (nil and string
// literals allowed beside it), trailing "?" removed; nothing for any other line.
std::optional<std::string> numeric_param_name(std::string_view line);

// "Structure " + name, per name, in order.
std::vector<std::string> structure_page_titles(const std::vector<std::string>& names);

}  // namespace orvane::stub_gen
