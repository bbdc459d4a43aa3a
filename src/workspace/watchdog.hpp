// Main-loop watchdog: the loop stamps each unit of work; the thread "orvane-watchdog"
// polls every 2 s and warns once a unit has run 5 s, then again every further 5 s.
//
// Usage (main loop): spawn_watchdog() once; set_watchdog_activity("request " + method + " "
// + uri) before a unit of work, clear_watchdog_activity() after it (also after a failure).
// Tests drive WatchdogMonitor::poll with a ManualClock instead of the thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "workspace/clock.hpp"

namespace orvane::workspace {

struct WatchdogActivity {
  std::string label;
  Instant started;
};

// The slot the main loop writes and the watchdog reads; label and instant change together.
class WatchdogSlot {
 public:
  void set(std::string label, Instant now);
  void clear();
  std::optional<WatchdogActivity> snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::optional<WatchdogActivity> activity_;
};

// The poll logic: which warning (if any) one poll at `now` writes.
class WatchdogMonitor {
 public:
  std::optional<std::string> poll(const std::optional<WatchdogActivity>& activity, Instant now);

 private:
  bool warned_ = false;
  Instant warned_start_{};
  long long warned_elapsed_ = 0;
};

// "main loop blocked for {s}s on: {label} — the single-threaded request loop is stalled, ..."
std::string watchdog_warning(long long elapsed_seconds, const std::string& label);

// The process-wide slot (never destroyed).
WatchdogSlot& watchdog_slot();
void set_watchdog_activity(std::string label);
void clear_watchdog_activity();

// Starts the detached thread "orvane-watchdog" on the process slot and clock; it runs until
// the process ends. On failure logs a warning and the server goes on without it.
void spawn_watchdog();

}  // namespace orvane::workspace
