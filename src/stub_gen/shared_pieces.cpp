// The shared name routines; not filled in yet, so each answers empty and changes nothing.
#include "stub_gen/shared_pieces.hpp"

namespace orvane::stub_gen {

NameSet documented_api_names(const ApiDocs&) { return {}; }

std::vector<std::pair<std::string, std::string>> split_wiki_subpage_names(std::vector<std::string>&) { return {}; }

}  // namespace orvane::stub_gen
