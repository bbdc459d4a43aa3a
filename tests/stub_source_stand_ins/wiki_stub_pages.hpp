// Wiki API pages shaped like the game wiki's, for the stand-in page export.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvane::stand_ins {

// (export title, wikitext): pages for names of the stand-in listing, an
// alternate-version subpage, one for a widget method the annotation set leaves
// unannotated, and "API CreateFrame", whose luals block holds the shared
// annotation set's own CreateFrame annotations and declaration.
std::vector<std::pair<std::string, std::string>> wiki_stub_pages();

// The titles of `wiki_stub_pages` that the generated listing does not hold.
std::vector<std::string> wiki_stub_listing_additions();

}  // namespace orvane::stand_ins
