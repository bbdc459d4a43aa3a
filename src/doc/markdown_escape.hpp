// Escaping text for the cells of the pages' pipe tables.
#pragma once

#include <string>
#include <string_view>

namespace orvane::doc {

// Every "|" as "\|"; line feeds and everything else stay.
std::string escape_cell_text(std::string_view text);

// `escape_cell_text`, and every backtick as an apostrophe: for text inside a code span.
std::string escape_code_cell(std::string_view text);

}  // namespace orvane::doc
