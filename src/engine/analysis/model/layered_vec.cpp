// Stops of the layered vector, naming the caller's source position.
#include "engine/analysis/model/layered_vec.hpp"

#include <fmt/format.h>

#include "platform/invariant.hpp"

namespace orvane::engine::analysis::model::layered_detail {

// The index comes first in the parameters but second in the text: index 7 with size 3 reads "the
// len is 3 but the index is 7".
void out_of_range(std::uint64_t index, std::uint64_t size, const platform::CallSite& at) {
  platform::invariant_stop(fmt::format("index out of bounds: the len is {} but the index is {} (at {}:{})", size,
                                       index, at.file_name(), at.line()));
}

// The message is a format argument, not the format string, so braces in it print as they are.
void stop(const char* message, const platform::CallSite& at) {
  platform::invariant_stop(fmt::format("{} (at {}:{})", message, at.file_name(), at.line()));
}

}  // namespace orvane::engine::analysis::model::layered_detail
