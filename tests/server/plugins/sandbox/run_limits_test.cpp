// RunLimits: the instruction limit, the first abort winning and repeating, saturation, the texts.
#include "server/plugins/sandbox/run_limits.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace orvane::server::plugins {
namespace {

// Drives RunLimits through its counters and errors. check_hook(n) adds n to the instruction count
// and returns an error once the count or the deadline is passed. The first reason found is kept in
// abort_reason, 1 for instructions and 2 for time, and later errors name it until reset() clears
// it. Tests that charge call reset() first, because it sets the deadline.
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
const std::string kInstructionText = "plugin exceeded the instruction limit (1000000)";

std::string message_of(const std::optional<LuaError>& error) { return error ? error->message : "<none>"; }

TEST(RunLimits, ResetGivesFreshCountersAndADeadlineOneLimitAway) {
  RunLimits limits(TimeLimit{2, 0});
  limits.instructions = 7;
  limits.abort_reason = 2;
  limits.callback_depth = 3;
  limits.reset();
  EXPECT_EQ(limits.instructions.load(), 0u);
  EXPECT_EQ(limits.abort_reason.load(), 0u);
  EXPECT_EQ(limits.callback_depth.load(), 0u);
  EXPECT_EQ(limits.print_budget.load(), 16'384u);
  // The deadline is the elapsed time at the reset plus 2 seconds. elapsed_ns() is read after the
  // reset, when it can't be smaller than the value used there, so it bounds the deadline from
  // above.
  EXPECT_GE(limits.deadline_ns.load(), 2'000'000'000u);
  EXPECT_LE(limits.deadline_ns.load(), limits.elapsed_ns() + 2'000'000'000u);
}

TEST(RunLimits, ChargesAndAborts) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> charges;  // the last one's outcome is checked
    std::string last_error;              // "<none>" for a pass
    std::uint64_t counter_after;
  };
  // The limit itself is allowed and the charge that passes it stays in the count, so 1000000 + 1
  // leaves 1000001. Without saturation the two largest charges would wrap to 18446744073709551614.
  const std::vector<Case> cases = {
      {"exactly the limit passes", {1'000'000}, "<none>", 1'000'000},
      {"one more aborts", {1'000'000, 1}, kInstructionText, 1'000'001},
      {"one big charge aborts", {1'000'001}, kInstructionText, 1'000'001},
      {"a recorded abort repeats at a charge of 0", {2'000'000, 0}, kInstructionText, 2'000'000},
      {"the counter saturates", {kU64Max, kU64Max}, kInstructionText, kU64Max},
      {"zero charges pass", {0, 0}, "<none>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An hour is long enough to keep the deadline out of these cases.
    RunLimits limits(TimeLimit{3600, 0});
    limits.reset();
    std::optional<LuaError> last;
    for (std::uint64_t n : c.charges) last = limits.check_hook(n);
    EXPECT_EQ(message_of(last), c.last_error);
    if (last) {
      EXPECT_EQ(last->kind, LuaErrorKind::runtime);
    }
    EXPECT_EQ(limits.instructions.load(), c.counter_after);
  }
}

TEST(RunLimits, TheTimeLimitRecordedFirstWinsAndRepeats) {
  RunLimits limits(TimeLimit{0, 100'000'000});
  limits.reset();
  EXPECT_FALSE(limits.check_hook(1).has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(message_of(limits.check_hook(1)), "plugin exceeded the time limit (100 ms)");
  EXPECT_EQ(limits.abort_reason.load(), 2u);
  // Passing the instruction limit later still names the time limit.
  EXPECT_EQ(message_of(limits.check_hook(5'000'000)), "plugin exceeded the time limit (100 ms)");
  // The reason passed in gives way to the recorded one, so asking for the instruction limit still
  // gives the time text.
  EXPECT_EQ(limits.abort_error(AbortReason::instruction_limit).message, "plugin exceeded the time limit (100 ms)");
  // A reset forgets it.
  limits.reset();
  EXPECT_FALSE(limits.check_hook(1).has_value());
}

TEST(RunLimits, TheInstructionLimitRecordedFirstWinsOverALaterDeadline) {
  RunLimits limits(TimeLimit{0, 1'000'000});
  limits.reset();
  EXPECT_EQ(message_of(limits.check_hook(1'000'001)), kInstructionText);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // By now both limits are passed, and the recorded reason decides which one is named.
  EXPECT_EQ(message_of(limits.check_hook(0)), kInstructionText);
  EXPECT_EQ(limits.abort_reason.load(), 1u);
}

TEST(RunLimits, TimeLimitTextsAndSaturatedDeadline) {
  const struct {
    TimeLimit limit;
    const char* text;
  } cases[] = {
      {{1, 0}, "plugin exceeded the time limit (1000 ms)"},
      {{1, 500'000'000}, "plugin exceeded the time limit (1500 ms)"},
      {{0, 250'000'000}, "plugin exceeded the time limit (250 ms)"},
      {{0, 1'999'999}, "plugin exceeded the time limit (1 ms)"},
      {{0, 999'999}, "plugin exceeded the time limit (0 ms)"},
      {{2, 5'000'000}, "plugin exceeded the time limit (2005 ms)"},
      {{0, 3'000'000'000u}, "plugin exceeded the time limit (3000 ms)"},  // nanoseconds carry
      {{kU64Max, 0}, "plugin exceeded the time limit (18446744073709551615000 ms)"},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh object, since abort_error() records its reason. No reset is needed:
    // the text is made from the limit, in whole milliseconds rounded down, so 1999999 ns gives 1
    // ms.
    RunLimits limits(c.limit);
    EXPECT_EQ(limits.abort_error(AbortReason::time_limit).message, c.text);
  }
  RunLimits endless(TimeLimit{kU64Max, 999'999'999});
  endless.reset();
  // These seconds in nanoseconds don't fit 64 bits, so the deadline stops at the largest value; a
  // wrapped one could already have passed.
  EXPECT_EQ(endless.deadline_ns.load(), kU64Max);
  EXPECT_FALSE(endless.check_hook(1).has_value());
}

TEST(RunLimits, RacingAbortsRecordOneReason) {
  RunLimits limits(TimeLimit{3600, 0});
  limits.reset();
  std::vector<std::thread> threads;
  std::vector<std::string> seen(8);
  for (int i = 0; i < 8; i++) {
    // `i` is captured by value because the loop changes it, and each thread writes its own element
    // of `seen`.
    threads.emplace_back([&, i] {
      seen[i] = limits.abort_error(i % 2 == 0 ? AbortReason::instruction_limit : AbortReason::time_limit).message;
    });
  }
  for (auto& t : threads) t.join();
  const std::uint8_t recorded = limits.abort_reason.load();
  ASSERT_TRUE(recorded == 1 || recorded == 2);
  const std::string expected = recorded == 1 ? kInstructionText : "plugin exceeded the time limit (3600000 ms)";
  // Each caller names the recorded reason, whoever recorded it.
  for (const auto& s : seen) EXPECT_EQ(s, expected);
}

}  // namespace
}  // namespace orvane::server::plugins
