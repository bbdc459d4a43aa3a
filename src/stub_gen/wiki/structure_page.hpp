// One wiki structure page read as a documented structure.
#pragma once

#include <optional>
#include <string_view>

#include "stub_gen/blizzard/api_docs.hpp"

namespace orvane::stub_gen {

// The rows of the first table captioned `structure_name`, up to its "|}"; nothing when the
// page has no such table or the table no row with both a name and a type template.
std::optional<ApiStructure> parse_wiki_structure_page(std::string_view structure_name, std::string_view page_text);

}  // namespace orvane::stub_gen
