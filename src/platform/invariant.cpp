// Raising of InvariantError.
#include "platform/invariant.hpp"

#include <fmt/format.h>

namespace orvane::platform {

void invariant_stop(std::string message) { throw InvariantError(std::move(message)); }

// For `what` "rows", index 7 and size 3 the message is "rows: index 7 out of range (size 3)".
void index_out_of_range(std::string_view what, std::size_t index, std::size_t size) {
  throw InvariantError(fmt::format("{}: index {} out of range (size {})", what, index, size));
}

}  // namespace orvane::platform
