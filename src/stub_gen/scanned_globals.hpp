// The scanned stub globals that a stub store does not take.
#pragma once

#include <vector>

#include "engine/annotations/external_global.hpp"

namespace orvane::stub_gen {

// Drops the records named "__addon_ns__" and the dotted-path records (kind
// Member); the rest keep their order.
void prune_scanned_globals(std::vector<engine::annotations::ExternalGlobal>& globals);

}  // namespace orvane::stub_gen
