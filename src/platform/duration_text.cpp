// Durations in log lines: the largest unit that keeps the number at 1 or more ("1.2s", "12.3ms").
#include "platform/duration_text.hpp"

#include <cstdint>

namespace orvane::platform {

std::string duration_text(std::chrono::nanoseconds d) {
  const std::uint64_t ns = d.count() > 0 ? static_cast<std::uint64_t>(d.count()) : 0;
  // Integer arithmetic throughout: a double would round 1.25 ms down to "1.2ms".
  std::uint64_t tenths = ns * 10;  // ns below 1000 only
  const char* unit = "ns";
  std::uint64_t tenth_unit = 0;    // nanoseconds in a tenth of the unit
  if (ns >= 1'000'000'000) {
    tenth_unit = 100'000'000;
    unit = "s";
  } else if (ns >= 1'000'000) {
    tenth_unit = 100'000;
    unit = "ms";
  } else if (ns >= 1'000) {
    tenth_unit = 100;
    unit = "\xC2\xB5s";
  }
  if (tenth_unit != 0) {
    const std::uint64_t rest = ns % tenth_unit;
    tenths = ns / tenth_unit + (rest >= tenth_unit - rest ? 1 : 0);
  }
  std::string out = std::to_string(tenths / 10);
  out += '.';
  out += static_cast<char>('0' + tenths % 10);
  out += unit;
  return out;
}

}  // namespace orvane::platform
