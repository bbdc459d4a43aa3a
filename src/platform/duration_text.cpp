// Durations in log lines: the largest unit that keeps the number at 1 or more ("1.2s", "12.3ms").
#include "platform/duration_text.hpp"

#include <cstdio>

namespace orvane::platform {

std::string duration_text(std::chrono::nanoseconds d, int decimals) {
  const double ns = static_cast<double>(d.count());
  double value = ns;
  const char* unit = "ns";
  if (ns >= 1e9) {
    value = ns / 1e9;
    unit = "s";
  } else if (ns >= 1e6) {
    value = ns / 1e6;
    unit = "ms";
  } else if (ns >= 1e3) {
    value = ns / 1e3;
    unit = "\xC2\xB5s";
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f%s", decimals, value, unit);
  return buf;
}

}  // namespace orvane::platform
