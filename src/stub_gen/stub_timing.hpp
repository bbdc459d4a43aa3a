// The timing lines of a stub regeneration: the time since the previous line, at debug level.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::stub_gen {

class StubTimer {
 public:
  using Clock = std::chrono::steady_clock;

  StubTimer() : checkpoint_(Clock::now()) {}

  // Logs "[TIMING] <label padded to 40> <seconds, two decimals, width 8>s" when debug
  // lines of the orchestration target are on, and starts the next interval either way.
  // Each interval is also kept, for callers that report them.
  void checkpoint(std::string_view label);

  const std::vector<std::pair<std::string, Clock::duration>>& laps() const { return laps_; }

 private:
  Clock::time_point checkpoint_;
  std::vector<std::pair<std::string, Clock::duration>> laps_;
};

// The timing line's text for `label` after `seconds`.
std::string timing_line(std::string_view label, double seconds);

}  // namespace orvane::stub_gen
