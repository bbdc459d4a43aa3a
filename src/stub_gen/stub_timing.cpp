// Timing lines of a stub regeneration.
#include "stub_gen/stub_timing.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "platform/log.hpp"
#include "stub_gen/override_scan.hpp"

namespace orvane::stub_gen {

// Formats and records the time between checkpoints. One clock reading ends an interval and starts
// the next, so no time is lost between laps. Negative seconds print as 0.00.
std::string timing_line(std::string_view label, double seconds) {
  return fmt::format("[TIMING] {:<40} {:>8.2f}s", label, std::max(seconds, 0.0));
}

void StubTimer::checkpoint(std::string_view label) {
  const Clock::time_point now = Clock::now();
  if (platform::log_enabled(platform::LogLevel::Debug, STUB_GEN_ORCHESTRATE_LOG_TARGET)) {
    const double seconds = std::chrono::duration<double>(now - checkpoint_).count();
    platform::log_debug(STUB_GEN_ORCHESTRATE_LOG_TARGET, "{}", timing_line(label, seconds));
  }
  // Kept at any log level, since pack_stubs reports from the laps.
  laps_.emplace_back(std::string(label), now - checkpoint_);
  checkpoint_ = now;
}

}  // namespace orvane::stub_gen
