// Durations in log lines pick their unit by size and round half up on the nanosecond count.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/duration_text.hpp"

namespace orvane::platform {
namespace {

TEST(DurationText, LargestUnitKeepingTheNumberAtOneOrMore) {
  using namespace std::chrono;
  struct Case {
    nanoseconds d;
    const char* text;
  };
  const Case cases[] = {
      {nanoseconds(0), "0.0ns"},
      {nanoseconds(7), "7.0ns"},
      {nanoseconds(999), "999.0ns"},
      {nanoseconds(1'000), "1.0\xC2\xB5s"},
      {nanoseconds(1'500), "1.5\xC2\xB5s"},
      {nanoseconds(45'600), "45.6\xC2\xB5s"},
      {microseconds(12'340), "12.3ms"},
      // Half up, where a double's %.1f gives 1.2ms.
      {nanoseconds(1'250'000), "1.3ms"},
      {nanoseconds(1'249'999), "1.2ms"},
      {milliseconds(999), "999.0ms"},
      // The carry lengthens the number and keeps the unit.
      {nanoseconds(999'960'000), "1000.0ms"},
      {nanoseconds(999'950), "1000.0\xC2\xB5s"},
      {milliseconds(1'240), "1.2s"},
      {seconds(2), "2.0s"},
      {seconds(90), "90.0s"},
      {hours(100), "360000.0s"},
      {nanoseconds(INT64_MAX), "9223372036.9s"},
      {nanoseconds(-5), "0.0ns"},
  };
  for (const auto& c : cases) EXPECT_EQ(duration_text(c.d), c.text) << c.d.count();
}

}  // namespace
}  // namespace orvane::platform
