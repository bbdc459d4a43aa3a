// The subpage overloads; not filled in yet, so no page gives a line.
#include "stub_gen/wiki/wiki_overloads.hpp"

namespace orvane::stub_gen {

WikiOverloads parse_wiki_overloads(const std::vector<std::pair<std::string, std::string>>&, const TextMap&,
                                   const TextMap&, const TextMap&) {
  return {};
}

}  // namespace orvane::stub_gen
