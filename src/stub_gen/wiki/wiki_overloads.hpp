// The "---@overload fun(" lines of the wiki's alternate-version subpages.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "stub_gen/sources/wiki_pages.hpp"

namespace orvane::stub_gen {

// Base function name to its overload lines.
using WikiOverloads = std::map<std::string, std::vector<std::string>, std::less<>>;

// `subpages`: (base function name, subpage name).
WikiOverloads parse_wiki_overloads(const std::vector<std::pair<std::string, std::string>>& subpages,
                                   const TextMap& pages, const TextMap& redirects, const TextMap& titles);

}  // namespace orvane::stub_gen
