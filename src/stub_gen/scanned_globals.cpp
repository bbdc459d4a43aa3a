// Pruning the scanned stub globals.
#include "stub_gen/scanned_globals.hpp"

namespace orvane::stub_gen {

// Filters the vector in place, so iterators and references into `globals` must not be kept across
// the call.
void prune_scanned_globals(std::vector<engine::annotations::ExternalGlobal>& globals) {
  std::erase_if(globals, [](const engine::annotations::ExternalGlobal& global) {
    return global.name == "__addon_ns__" || global.kind.kind() == engine::annotations::GlobalKindIndex::Member;
  });
}

}  // namespace orvane::stub_gen
