// The structure page parser; not filled in yet, so no page gives a structure.
#include "stub_gen/wiki/structure_page.hpp"

namespace orvane::stub_gen {

std::optional<ApiStructure> parse_wiki_structure_page(std::string_view, std::string_view) { return std::nullopt; }

}  // namespace orvane::stub_gen
