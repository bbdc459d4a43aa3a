// One exported wiki API page turned into the annotated stub of one global function.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::stub_gen {

// The stub's lines joined by line feeds (no final one), or nothing when the page
// yields no stub. `link_name` is the page name (or its redirect's target); the
// documentation link uses `page_title` when given, else "API_" + `link_name`.
std::optional<std::string> render_wiki_function_stub(std::string_view name, std::string_view page_text,
                                                     std::string_view link_name,
                                                     const std::optional<std::string>& page_title);

}  // namespace orvane::stub_gen
