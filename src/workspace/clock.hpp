// An injectable monotonic clock: the real steady clock, or a manual one for tests.
//
// Usage: code that waits or measures takes a `ClockSource&` (default: system_clock_source());
// tests pass a ManualClock whose sleep_for advances time instantly.
#pragma once

#include <atomic>
#include <chrono>

namespace orvane::workspace {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual Instant now() const = 0;
  virtual void sleep_for(Duration d) = 0;
};

// The process's steady clock (never destroyed).
ClockSource& system_clock_source();

// Time moves only when told to; sleep_for moves it forward at once.
class ManualClock final : public ClockSource {
 public:
  explicit ManualClock(Instant start = Instant{} + std::chrono::hours(1)) : now_(start.time_since_epoch().count()) {}
  Instant now() const override { return Instant(Duration(now_.load())); }
  void sleep_for(Duration d) override { advance(d); }
  void advance(Duration d) { now_.fetch_add(d.count()); }

 private:
  std::atomic<Duration::rep> now_;
};

}  // namespace orvane::workspace
