// The documentation stub writers; not filled in yet, so each answers an empty text.
#include "stub_gen/blizzard/api_stub_writers.hpp"

namespace orvane::stub_gen {

std::string write_blizzard_api_stub(const ApiDocs&, const NameSet&, const NameSet&) { return {}; }
std::string write_blizzard_structures_stub(const ApiDocs&, const NameSet&, const NameSet&) { return {}; }
std::string write_script_object_methods_stub(const ApiDocs&, const NameSet&, const MethodDefinitions&,
                                             const NameSet&) {
  return {};
}

}  // namespace orvane::stub_gen
