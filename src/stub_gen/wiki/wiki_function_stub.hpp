// One exported wiki API page turned into the annotated stub of one global function.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::stub_gen {

// The stub's lines joined by line feeds (no final one), or nothing when the page
// yields no stub or the stub would not parse on its own. `link_name` is the page
// name (or its redirect's target); the documentation link uses `page_title` when
// given, else "API_" + `link_name`.
std::optional<std::string> render_wiki_function_stub(std::string_view name, std::string_view page_text,
                                                     std::string_view link_name,
                                                     const std::optional<std::string>& page_title);

// `text` without its nowiki tags (opening, closing, self-closing, any letter case).
std::string strip_nowiki_tags(std::string_view text);

// The parameter list of one signature call, the text between its parentheses.
struct SignatureParams {
  std::vector<std::string> names;  // never "" or "..."
  bool has_vararg = false;
  std::set<std::string, std::less<>> optional_names;  // words inside "[...]" or "{...}"
};
SignatureParams parse_signature_params(std::string_view text);

// The name a rendered stub declares: its first "function " line up to the "(".
std::optional<std::string> stub_defined_name(std::string_view stub_text);

}  // namespace orvane::stub_gen
