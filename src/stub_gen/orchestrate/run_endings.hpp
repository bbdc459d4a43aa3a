// How a regeneration ends when it does not succeed: a fatal stop (one error line,
// status 1) or an internal error (its message straight to standard error, status
// 101). Neither waits for the background jobs or tears down what they use.
#pragma once

#include <string_view>

namespace orvane::stub_gen {

inline constexpr int FATAL_STOP_STATUS = 1;
inline constexpr int INTERNAL_ERROR_STATUS = 101;

// Logs `line` at error level under the orchestration target and ends with status 1.
[[noreturn]] void fatal_stop(std::string_view line);

// Writes "Error: <message>" to standard error, whatever the log filter, and ends with status 101.
[[noreturn]] void internal_error(std::string_view message);

}  // namespace orvane::stub_gen
