// The CVar alias and the LE_ harvest; not filled in yet, so both answer empty.
#include "stub_gen/sources/cvars_le.hpp"

namespace orvane::stub_gen {

std::string fetch_cvars(const StubSources&, const BranchCommits&) { return {}; }
LeConstants harvest_le_constants(std::string_view) { return {}; }

}  // namespace orvane::stub_gen
