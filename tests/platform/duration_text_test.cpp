// Durations in log lines pick their unit by size.
#include <gtest/gtest.h>

#include "platform/duration_text.hpp"

namespace orvane::platform {
namespace {

TEST(DurationText, LargestUnitKeepingTheNumberAtOneOrMore) {
  using namespace std::chrono;
  struct Case {
    nanoseconds d;
    const char* text;
  };
  for (const auto& c : {Case{nanoseconds(7), "7.0ns"}, Case{nanoseconds(45'600), "45.6\xC2\xB5s"},
                        Case{microseconds(12'340), "12.3ms"}, Case{milliseconds(999), "999.0ms"},
                        Case{milliseconds(1'240), "1.2s"}, Case{seconds(90), "90.0s"}}) {
    EXPECT_EQ(duration_text(c.d), c.text);
  }
}

}  // namespace
}  // namespace orvane::platform
