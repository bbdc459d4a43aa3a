// The message of a contained failure, taken from whatever it carried.
#pragma once

#include <exception>
#include <string>

namespace orvane::engine::config {

// The text a failure carried (a thrown string, or an exception's what()),
// else "unknown panic"; the same as the failure guard's message.
std::string failure_payload_text(const std::exception_ptr& payload);

}  // namespace orvane::engine::config
