// MatchState: the charges of counted steps and the reading of a match's captures.
#include "server/plugins/pattern/match_state.hpp"

namespace orvane::server::plugins {

// Turns an early end of a call into a thrown PatternFault and reads a match's results out of the
// MatchState. Work is counted in steps and charged in batches, so the limits are asked now and
// then, not at each step. Captures are held as pointers into the subject and leave as offsets from
// src_init.
void pattern_fault(const char* message) { throw PatternFault{LuaError::runtime(message)}; }

std::string_view pattern_before_zero(std::string_view pattern) {
  const std::size_t zero = pattern.find('\0');
  return zero == std::string_view::npos ? pattern : pattern.substr(0, zero);
}

// A view without data is replaced by an empty literal, so src_init is a real pointer for
// comparisons and offsets.
MatchState::MatchState(std::string_view subject, std::string_view pattern_bytes, RunLimits& run_limits)
    : src_init(subject.data() != nullptr ? subject.data() : ""),
      src_end(src_init + subject.size()),
      pattern(pattern_before_zero(pattern_bytes)),
      limits(&run_limits) {}

void MatchState::charge() {
  // Cleared before the check, so the same steps are not charged twice.
  const std::uint64_t count = steps;
  steps = 0;
  if (auto error = limits->check_hook(count)) throw PatternFault{std::move(*error)};
}

CaptureValue MatchState::capture_value(int i, const char* s, const char* e) const {
  // Without captures, index 0 stands for the whole match [s, e).
  if (i >= level) {
    if (i != 0) pattern_fault("invalid capture index");
    return CaptureValue{CaptureValue::Kind::text, static_cast<std::size_t>(s - src_init),
                        static_cast<std::size_t>(e - s)};
  }
  const CaptureSlot& slot = capture[static_cast<std::size_t>(i)];
  if (slot.len == kCaptureOpen) pattern_fault("unfinished capture");
  const auto start = static_cast<std::size_t>(slot.init - src_init);
  if (slot.len == kCapturePosition) return CaptureValue{CaptureValue::Kind::position, start, 0};
  return CaptureValue{CaptureValue::Kind::text, start, static_cast<std::size_t>(slot.len)};
}

std::vector<CaptureValue> MatchState::capture_values(const char* s, const char* e) const {
  const int count = (level == 0 && s != nullptr) ? 1 : level;
  std::vector<CaptureValue> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(capture_value(i, s, e));
  return out;
}

}  // namespace orvane::server::plugins
