// The workspace classes that name a class as a direct parent, as locations of their
// declaration lines.
#pragma once

#include <string_view>
#include <vector>

#include "server/lsp/handlers/locations.hpp"

namespace orvane::server::lsp {

// In file order, then declaration order; classes without a recorded line are left out.
std::vector<Location> class_implementation_locations(const ServerState& state, std::string_view class_name,
                                                     LocationResolver& resolver);

}  // namespace orvane::server::lsp
