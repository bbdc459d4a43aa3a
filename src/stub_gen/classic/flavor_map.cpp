// The flavor map; not filled in yet, so it is built empty and applying it changes nothing.
#include "stub_gen/classic/flavor_map.hpp"

namespace orvane::stub_gen {

FlavorMap build_flavor_map(const std::vector<FlavorEntry>&) { return {}; }

void apply_flavor_bitmask(std::vector<engine::annotations::ExternalGlobal>&, const FlavorMap&) {}

}  // namespace orvane::stub_gen
