// The state of one pattern call (or one gmatch step): subject, pattern, the capture slots, the
// matcher depth and the steps not yet charged to the run's limits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/plugins/sandbox/lua_error.hpp"
#include "server/plugins/sandbox/run_limits.hpp"

namespace orvane::server::plugins {

inline constexpr int kMaxPatternCaptures = 32;
inline constexpr int kMaxMatcherDepth = 200;
inline constexpr std::uint64_t kStepsPerCharge = 256;
inline constexpr std::size_t kBytesPerStep = 64;
inline constexpr std::size_t kGsubResultCap = 33'554'432;

// One value a match yields: a byte range of the subject, or a position capture (whose Lua value
// is `start + 1`).
struct CaptureValue {
  enum class Kind : std::uint8_t { text, position };
  Kind kind = Kind::text;
  std::size_t start = 0;   // 0-based byte offset into the subject
  std::size_t length = 0;  // bytes of a text capture; 0 for a position

  std::size_t position() const { return start + 1; }
  bool operator==(const CaptureValue&) const = default;
};

// Thrown inside the engine when a pattern fault or a limit ends the call; every entry point
// catches it and returns its error as a value. Nothing else of the engine throws it.
struct PatternFault {
  LuaError error;
};

[[noreturn]] void pattern_fault(const char* message);

struct MatchState {
  static constexpr std::ptrdiff_t kCaptureOpen = -1;
  static constexpr std::ptrdiff_t kCapturePosition = -2;

  struct CaptureSlot {
    const char* init = nullptr;
    std::ptrdiff_t len = 0;  // a byte count, kCaptureOpen or kCapturePosition
  };

  // `pattern` is cut at its first zero byte here and kept with a terminating zero, which the
  // matcher reads as the pattern's end.
  MatchState(std::string_view subject, std::string_view pattern, RunLimits& limits);

  const char* src_init;
  const char* src_end;
  std::string pattern;
  RunLimits* limits;
  std::uint64_t steps = 0;
  int level = 0;
  int depth = 0;
  std::array<CaptureSlot, kMaxPatternCaptures> capture{};

  void step(std::uint64_t n = 1) {
    steps += n;
    if (steps >= kStepsPerCharge) [[unlikely]] charge();
  }
  // Steps for a run of `bytes` bytes compared, skipped or copied.
  void step_bytes(std::size_t bytes) { step(bytes / kBytesPerStep); }
  // Charges the whole count through the limits' hook test; a limit error ends the call.
  void charge();

  // The value of capture `i` of a match [s, e) (the whole match when i is 0 and the pattern has
  // no captures); "invalid capture index" or "unfinished capture" otherwise.
  CaptureValue capture_value(int i, const char* s, const char* e) const;
  // Every capture of the match, or the whole match when there are none and `s` is given.
  std::vector<CaptureValue> capture_values(const char* s, const char* e) const;
};

// The pattern up to, not including, its first zero byte.
std::string_view pattern_before_zero(std::string_view pattern);

}  // namespace orvane::server::plugins
