// Watchdog polls against a manual clock: when stalls are reported and when not.
#include "workspace/watchdog.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orvane::workspace {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Runs the work's timeline: the activity starts at `start_offset` after the clock's start
// and lasts `duration`; polls happen every 2 s from the clock's start for `total`.
// Returns the elapsed seconds of each warning.
struct Timeline {
  ManualClock clock;
  WatchdogSlot slot;
  WatchdogMonitor monitor;
  std::vector<std::string> warnings;

  void poll_every_2s_until(Instant end) {
    while (clock.now() + seconds(2) <= end) {
      clock.sleep_for(seconds(2));
      if (auto w = monitor.poll(slot.snapshot(), clock.now())) warnings.push_back(*w);
    }
  }
};

TEST(Watchdog, ShortWorkIsNeverReported) {
  Timeline t;
  const Instant begin = t.clock.now();
  t.slot.set("request textDocument/hover file:///a.lua", begin + seconds(1));
  t.poll_every_2s_until(begin + seconds(5));
  t.slot.clear();
  t.poll_every_2s_until(begin + seconds(60));
  EXPECT_TRUE(t.warnings.empty());
}

TEST(Watchdog, LongWorkIsReportedAtFiveSecondsAndEveryFiveMore) {
  Timeline t;
  const Instant begin = t.clock.now();
  // Polls fall 1, 3, 5, 7, 9 and 11 s after the start; the work runs 12 s.
  t.slot.set("request textDocument/hover file:///a.lua", begin + seconds(1));
  t.poll_every_2s_until(begin + seconds(13));
  t.slot.clear();
  t.poll_every_2s_until(begin + seconds(40));
  ASSERT_EQ(t.warnings.size(), 2u);
  EXPECT_EQ(t.warnings[0], watchdog_warning(5, "request textDocument/hover file:///a.lua"));
  EXPECT_EQ(t.warnings[1], watchdog_warning(11, "request textDocument/hover file:///a.lua"));
}

TEST(Watchdog, BackToBackStallsEachGetTheirOwnFirstWarning) {
  Timeline t;
  const Instant begin = t.clock.now();
  t.slot.set("first", begin);
  t.poll_every_2s_until(begin + seconds(6));  // warned at 6
  t.slot.set("second", begin + seconds(6) + milliseconds(1));
  // At 12 the second has run 5.999 s: five whole seconds, below the first's 6 + 5, but
  // it is a new unit of work.
  t.poll_every_2s_until(begin + seconds(12));
  ASSERT_EQ(t.warnings.size(), 2u);
  EXPECT_EQ(t.warnings[0], watchdog_warning(6, "first"));
  EXPECT_EQ(t.warnings[1], watchdog_warning(5, "second"));
}

TEST(Watchdog, StartInTheFutureCountsAsZero) {
  WatchdogMonitor monitor;
  const Instant now = Instant{} + seconds(100);
  EXPECT_FALSE(monitor.poll(WatchdogActivity{"x", now + seconds(30)}, now));
}

TEST(Watchdog, WarningText) {
  EXPECT_EQ(watchdog_warning(5, "notification textDocument/didChange "),
            "main loop blocked for 5s on: notification textDocument/didChange  \xE2\x80\x94 the "
            "single-threaded request loop is stalled, so all pending requests will time out");
}

TEST(Watchdog, ProcessSlotSetAndClear) {
  set_watchdog_activity("phase4 analyze /w/a.lua");
  auto a = watchdog_slot().snapshot();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->label, "phase4 analyze /w/a.lua");
  clear_watchdog_activity();
  EXPECT_FALSE(watchdog_slot().snapshot());
}

}  // namespace
}  // namespace orvane::workspace
