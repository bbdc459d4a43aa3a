// Durations in log lines: the largest unit that keeps the number at 1 or more ("1.2s", "12.3ms").
#pragma once

#include <chrono>
#include <string>

namespace orvane::platform {

// `decimals` digits after the point; units s, ms, µs and ns.
std::string duration_text(std::chrono::nanoseconds d, int decimals = 1);

}  // namespace orvane::platform
