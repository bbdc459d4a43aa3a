// The real clock.
#include "workspace/clock.hpp"

#include <thread>

namespace orvane::workspace {

namespace {
class RealClockSource final : public ClockSource {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
  void sleep_for(Duration d) override { std::this_thread::sleep_for(d); }
};
}  // namespace

ClockSource& system_clock_source() {
  static ClockSource* clock = new RealClockSource();  // leaked: threads may use it during exit
  return *clock;
}

}  // namespace orvane::workspace
