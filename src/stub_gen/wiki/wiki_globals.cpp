// The wiki globals writer; not filled in yet, so it answers an empty text.
#include "stub_gen/wiki/wiki_globals.hpp"

namespace orvane::stub_gen {

std::string render_wiki_globals(const std::vector<std::string>&, const TextMap&, const TextMap&, const TextMap&) {
  return {};
}

}  // namespace orvane::stub_gen
