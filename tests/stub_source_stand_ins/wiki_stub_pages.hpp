// Wiki API pages shaped like the game wiki's, for the stand-in page export.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvane::stand_ins {

// (export title, wikitext): pages for names of the stand-in listing, an
// alternate-version subpage, and "API CreateFrame", whose luals block holds the
// shared annotation set's own CreateFrame annotations and declaration.
std::vector<std::pair<std::string, std::string>> wiki_stub_pages();

// (export title, wikitext): a page for a widget method of the shared annotation
// set that its vendor file links without annotating.
std::vector<std::pair<std::string, std::string>> wiki_widget_pages();

// The titles of `wiki_stub_pages` that the generated listing does not hold.
std::vector<std::string> wiki_stub_listing_additions();

}  // namespace orvane::stand_ins
