// The per-sandbox limits record: instruction count, deadline, print budget, callback depth and
// the first abort reason of the current load or run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "server/plugins/sandbox/lua_error.hpp"

namespace orvane::server::plugins {

enum class AbortReason : std::uint8_t { none = 0, instruction_limit = 1, time_limit = 2 };

// Whole seconds and the nanoseconds beyond them (below 1,000,000,000).
struct TimeLimit {
  std::uint64_t seconds = 1;
  std::uint32_t nanoseconds = 0;
};

inline constexpr std::uint64_t kInstructionLimit = 1'000'000;
inline constexpr std::uint64_t kPrintBudgetBytes = 16'384;

// Shared by the sandbox, its hook, the host functions and the pattern engine, possibly from
// another thread's watchdog: every counter is atomic and the first abort is recorded by
// compare-and-swap, so no test takes a lock.
struct RunLimits {
  // The sandbox passes 1 s; tests pass milliseconds so that time aborts come quickly. Nanoseconds
  // of a second or more carry into the seconds.
  explicit RunLimits(TimeLimit limit = TimeLimit{});

  std::chrono::steady_clock::time_point start;
  TimeLimit time_limit;
  // The end of the current load or run, as nanoseconds after `start`.
  std::atomic<std::uint64_t> deadline_ns{0};
  std::atomic<std::uint64_t> instructions{0};
  std::atomic<std::uint64_t> print_budget{0};
  std::atomic<std::uint64_t> callback_depth{0};
  std::atomic<std::uint8_t> abort_reason{0};

  // Ready for one load or run: a deadline one time limit from now, fresh counters.
  void reset();

  // Charges `count` instructions (saturating) and tests the limits: the instruction total, then
  // a recorded abort, then the deadline.
  std::optional<LuaError> check_hook(std::uint64_t count);

  // Records `reason` unless an abort is recorded already; the error names the recorded one.
  LuaError abort_error(AbortReason reason);

  // Nanoseconds since `start`, stopping at 2^64 - 1.
  std::uint64_t elapsed_ns() const;
};

}  // namespace orvane::server::plugins
