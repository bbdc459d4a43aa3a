// WikiGlobals.lua: the wiki's API functions that no other stub defines.
#pragma once

#include <string>
#include <vector>

#include "stub_gen/sources/wiki_pages.hpp"

namespace orvane::stub_gen {

std::string render_wiki_globals(const std::vector<std::string>& names, const TextMap& pages, const TextMap& redirects,
                                const TextMap& titles);

}  // namespace orvane::stub_gen
