// Wiki pages of the stand-in export that transclude a structure the documentation lacks,
// with that structure's own page.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvane::stand_ins {

// (title, wikitext) pairs: "API …" pages and the "Structure …" pages they transclude.
std::vector<std::pair<std::string, std::string>> structure_wiki_pages();

}  // namespace orvane::stand_ins
