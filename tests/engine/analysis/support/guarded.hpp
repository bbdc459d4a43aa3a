// Test helper: runs a step under the failure guard and reports the message of the
// stop it made, if any.
#pragma once

#include <optional>
#include <string>

#include "platform/guard.hpp"

namespace orvane::engine::analysis::testing {

template <class F>
std::optional<std::string> stop_message(F&& step) {
  auto result = platform::run_guarded("test step", [&] { static_cast<void>(step()); });
  if (result.ok()) return std::nullopt;
  return result.failure().message;
}

}  // namespace orvane::engine::analysis::testing
