// The classic-only stub file; not filled in yet, so it answers empty.
#include "stub_gen/classic/classic_stubs.hpp"

namespace orvane::stub_gen {

ClassicStubs generate_classic_stubs(const BranchResources&, const WikiPages&, const std::vector<std::filesystem::path>&,
                                    const std::optional<DocEnumerations>&, const ScannedConstants&, const LeConstants&,
                                    const std::vector<std::filesystem::path>&, const std::vector<core::FlavorSet>&) {
  return {};
}

}  // namespace orvane::stub_gen
