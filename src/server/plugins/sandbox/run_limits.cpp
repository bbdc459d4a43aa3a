// RunLimits: reset, the charge-and-test of every hook event and engine block, the abort texts.
#include "server/plugins/sandbox/run_limits.hpp"

#include <limits>
#include <string>

namespace orvane::server::plugins {

namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;

// Compares with the room left above `b` instead of adding first, as an unsigned sum would wrap to
// a small number.
std::uint64_t saturating_add_u64(std::uint64_t a, std::uint64_t b) { return a > kMaxU64 - b ? kMaxU64 : a + b; }

std::uint64_t time_limit_ns(const TimeLimit& limit) {
  // The division tests the product before it is computed; a limit too long for 64 bits becomes the
  // largest value.
  if (limit.seconds > (kMaxU64 - limit.nanoseconds) / kNanosPerSecond) return kMaxU64;
  return limit.seconds * kNanosPerSecond + limit.nanoseconds;
}

// Brings the nanoseconds below one second, which limit_millis_text relies on: 0 s and
// 2,500,000,000 ns become 2 s and 500,000,000 ns.
TimeLimit normalized_limit(TimeLimit limit) {
  if (limit.nanoseconds >= kNanosPerSecond) {
    limit.seconds = saturating_add_u64(limit.seconds, limit.nanoseconds / kNanosPerSecond);
    limit.nanoseconds %= kNanosPerSecond;
  }
  return limit;
}

// The limit in whole milliseconds as text, built from its parts so that no product overflows.
std::string limit_millis_text(const TimeLimit& limit) {
  const std::uint32_t millis = limit.nanoseconds / 1'000'000;
  if (limit.seconds == 0) return std::to_string(millis);
  std::string frac = std::to_string(millis);
  // Pads the milliseconds to three digits behind the seconds: 1 s and 50,000,000 ns give "1", "0"
  // and "50", so "1050". More than three digits would make the pad length wrap, hence the
  // normalized limit.
  return std::to_string(limit.seconds) + std::string(3 - frac.size(), '0') + frac;
}

}  // namespace

RunLimits::RunLimits(TimeLimit limit) : start(std::chrono::steady_clock::now()), time_limit(normalized_limit(limit)) {}

std::uint64_t RunLimits::elapsed_ns() const {
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

void RunLimits::reset() {
  // `start` never moves, so the new deadline is the time elapsed so far plus one limit.
  deadline_ns.store(saturating_add_u64(elapsed_ns(), time_limit_ns(time_limit)), std::memory_order_relaxed);
  instructions.store(0, std::memory_order_relaxed);
  abort_reason.store(0, std::memory_order_relaxed);
  print_budget.store(kPrintBudgetBytes, std::memory_order_relaxed);
  callback_depth.store(0, std::memory_order_relaxed);
}

std::optional<LuaError> RunLimits::check_hook(std::uint64_t count) {
  std::uint64_t total = instructions.load(std::memory_order_relaxed);
  std::uint64_t next = saturating_add_u64(total, count);
  // A plain atomic add could wrap. When the exchange fails, `total` holds the current value and
  // the sum is made again from it.
  while (!instructions.compare_exchange_weak(total, next, std::memory_order_relaxed)) {
    next = saturating_add_u64(total, count);
  }
  // The limit itself is still allowed: at 100 per event, event 10,000 reaches 1,000,000 and
  // passes, and event 10,001 aborts.
  if (next > kInstructionLimit) return abort_error(AbortReason::instruction_limit);
  const std::uint8_t recorded = abort_reason.load(std::memory_order_acquire);
  // An abort stays in force until reset, so plug-in code that catches the error gets it again at
  // the next event.
  if (recorded == 1 || recorded == 2) return abort_error(static_cast<AbortReason>(recorded));
  if (elapsed_ns() > deadline_ns.load(std::memory_order_relaxed)) return abort_error(AbortReason::time_limit);
  return std::nullopt;
}

LuaError RunLimits::abort_error(AbortReason reason) {
  std::uint8_t expected = 0;
  // Succeeds only while no reason is recorded. If the time limit came first, a later instruction
  // abort still reports the time limit.
  abort_reason.compare_exchange_strong(expected, static_cast<std::uint8_t>(reason), std::memory_order_acq_rel);
  const std::uint8_t recorded = abort_reason.load(std::memory_order_acquire);
  const AbortReason effective = (recorded == 1 || recorded == 2) ? static_cast<AbortReason>(recorded) : reason;
  if (effective == AbortReason::time_limit) {
    return LuaError::runtime("plugin exceeded the time limit (" + limit_millis_text(time_limit) + " ms)");
  }
  return LuaError::runtime("plugin exceeded the instruction limit (" + std::to_string(kInstructionLimit) + ")");
}

}  // namespace orvane::server::plugins
