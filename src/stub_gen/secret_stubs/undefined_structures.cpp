// The undefined structure names; not filled in yet, so none is found.
#include "stub_gen/secret_stubs/undefined_structures.hpp"

namespace orvane::stub_gen {

std::vector<std::string> collect_undefined_structure_names(const ApiDocs&, const TextMap&) { return {}; }

}  // namespace orvane::stub_gen
