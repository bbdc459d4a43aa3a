// Failure guard: runs a unit of work and turns any exception escaping it
// (a broken invariant included) into a Failure instead of ending the process.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/invariant.hpp"
#include "platform/log.hpp"
#include "platform/result.hpp"

namespace orvane::platform {

// The text a stopped unit of work carried: an exception's what(), or a thrown
// text (std::string, const char*, std::string_view); "unknown panic" when it
// carried none, or only an empty text. The one place this judgement is made.
std::string exception_message(const std::exception_ptr& payload);

// exception_message of the exception in flight.
std::string current_exception_message();

template <class F>
auto run_guarded(std::string_view unit, F&& fn) -> Result<std::invoke_result_t<F&&>> {
  using T = std::invoke_result_t<F&&>;
  static_assert(!std::is_reference_v<T>, "run_guarded returns values, not references");
  try {
    if constexpr (std::is_void_v<T>) {
      std::forward<F>(fn)();
      return Result<void>();
    } else {
      return Result<T>(std::forward<F>(fn)());
    }
  } catch (...) {
    std::string message = current_exception_message();
    log_debug("orvane_ls::platform::guard", "{} failed: {}", unit, message);
    return Failure{std::move(message)};
  }
}

}  // namespace orvane::platform
