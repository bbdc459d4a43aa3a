// The edge of a thread: an exception escaping its body is logged and handed back, never std::terminate.
#pragma once

#include <string_view>
#include <utility>

#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "platform/result.hpp"

namespace orvane::platform {

// Runs `body` as the whole work of the thread `thread`. An exception escaping it is
// logged at error level under `target` ("<thread> thread panicked: <message>") and
// returned, so the thread ends as if its body had returned and the caller can pass
// the failure on to whoever waits for the thread. A body's value comes back with it.
template <class F>
auto run_thread_body(std::string_view target, std::string_view thread, F&& body) {
  auto done = run_guarded(thread, std::forward<F>(body));
  if (!done) log_error(target, "{} thread panicked: {}", thread, done.failure().message);
  return done;
}

}  // namespace orvane::platform
