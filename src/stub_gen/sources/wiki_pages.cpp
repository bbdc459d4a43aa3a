// The wiki page export; not filled in yet, so nothing is exported and every map is empty.
#include "stub_gen/sources/wiki_pages.hpp"

namespace orvane::stub_gen {

WikiPages fetch_wiki_pages(const StubSources&, const std::vector<std::string>&) { return {}; }
TextMap fetch_wiki_structures(const StubSources&, const std::vector<std::string>&) { return {}; }

}  // namespace orvane::stub_gen
