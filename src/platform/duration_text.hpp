// Durations in log lines: the largest unit that keeps the number at 1 or more ("1.2s", "12.3ms").
#pragma once

#include <chrono>
#include <string>

namespace orvane::platform {

// One digit after the point, rounded half up on the whole nanosecond count; units s, ms, µs
// and ns. A carry keeps the unit ("1000.0ms"); a negative duration counts as zero.
std::string duration_text(std::chrono::nanoseconds d);

}  // namespace orvane::platform
