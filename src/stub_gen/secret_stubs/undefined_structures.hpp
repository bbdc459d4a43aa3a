// The structures that the documentation uses without defining them and the wiki documents.
#pragma once

#include <string>
#include <vector>

#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/sources/wiki_pages.hpp"

namespace orvane::stub_gen {

// Structure names in ascending byte order.
std::vector<std::string> collect_undefined_structure_names(const ApiDocs& docs, const TextMap& pages);

}  // namespace orvane::stub_gen
