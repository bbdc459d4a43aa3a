// Failure payload text: the platform's failure guard makes this judgement.
#include "engine/config/failure_payload.hpp"

#include "platform/guard.hpp"

namespace orvane::engine::config {

std::string failure_payload_text(const std::exception_ptr& payload) { return platform::exception_message(payload); }

}  // namespace orvane::engine::config
