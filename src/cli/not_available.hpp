// The failure of a command that this build does not contain yet.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace orvane::cli {

inline platform::Failure not_available(std::string_view command) {
  return platform::Failure{"`" + std::string(command) + "` is not available in this build yet"};
}

}  // namespace orvane::cli
