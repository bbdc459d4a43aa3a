// The watchdog slot, its poll logic and its thread.
#include "workspace/watchdog.hpp"

#include <pthread.h>

#include <exception>
#include <thread>

#include "platform/log.hpp"
#include "platform/thread_body.hpp"

namespace orvane::workspace {

namespace {
// Warns in the log when one unit of main-loop work runs too long. The main loop writes its current
// label and start time into a shared slot under a mutex, and a detached thread wakes at a fixed
// interval, copies the slot and asks the monitor whether a warning is due. The monitor belongs to
// that thread alone, so its memory of past warnings needs no lock.
constexpr std::string_view kWatchdogTarget = "orvane_lsp::lsp::main_loop::watchdog";
constexpr auto kPollInterval = std::chrono::seconds(2);
constexpr long long kWarnAfterSeconds = 5;
}  // namespace

void WatchdogSlot::set(std::string label, Instant now) {
  std::lock_guard lock(mutex_);
  activity_ = WatchdogActivity{std::move(label), now};
}

void WatchdogSlot::clear() {
  std::lock_guard lock(mutex_);
  activity_.reset();
}

std::optional<WatchdogActivity> WatchdogSlot::snapshot() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the lock is not held while the warning is composed and logged.
  return activity_;
}

std::string watchdog_warning(long long elapsed_seconds, const std::string& label) {
  return "main loop blocked for " + std::to_string(elapsed_seconds) + "s on: " + label +
         " \u2014 the single-threaded request loop is stalled, so all pending requests will time out";
}

std::optional<std::string> WatchdogMonitor::poll(const std::optional<WatchdogActivity>& activity, Instant now) {
  if (!activity) {
    warned_ = false;
    return std::nullopt;
  }
  // Whole seconds, rounded down: 4.9 s counts as 4 and stays quiet. A start later than now counts
  // as 0.
  const long long elapsed =
      now <= activity->started
          ? 0
          : std::chrono::duration_cast<std::chrono::seconds>(now - activity->started).count();
  if (elapsed < kWarnAfterSeconds) {
    warned_ = false;
    return std::nullopt;
  }
  // For a unit started at 0 and polled at 2, 4, 6, 8, 10 and 12 s, this warns at 6 and next at 12,
  // the first poll at or past 6 + 5. A different start time warns at once, even if no poll saw the
  // slot empty in between.
  const bool warn = !warned_ || warned_start_ != activity->started ||
                    elapsed >= warned_elapsed_ + kWarnAfterSeconds;
  if (!warn) return std::nullopt;
  warned_ = true;
  warned_start_ = activity->started;
  warned_elapsed_ = elapsed;
  return watchdog_warning(elapsed, activity->label);
}

WatchdogSlot& watchdog_slot() {
  static WatchdogSlot* slot = new WatchdogSlot();  // leaked: the detached thread reads it at exit
  return *slot;
}

void set_watchdog_activity(std::string label) {
  watchdog_slot().set(std::move(label), system_clock_source().now());
}

void clear_watchdog_activity() { watchdog_slot().clear(); }

void spawn_watchdog() {
  // The thread constructor throws when no thread can be started; catching it here keeps the
  // failure from reaching the caller.
  try {
    std::thread([] {
      pthread_setname_np(pthread_self(), "orvane-watchdog");
      (void)platform::run_thread_body(kWatchdogTarget, "orvane-watchdog", [] {
        ClockSource& clock = system_clock_source();
        WatchdogMonitor monitor;
        for (;;) {
          clock.sleep_for(kPollInterval);
          if (auto warning = monitor.poll(watchdog_slot().snapshot(), clock.now())) {
            platform::log_warn(kWatchdogTarget, "{}", *warning);
          }
        }
      });
    }).detach();
  } catch (const std::exception& e) {
    platform::log_warn(kWatchdogTarget, "failed to spawn watchdog thread: {}", e.what());
  }
}

}  // namespace orvane::workspace
